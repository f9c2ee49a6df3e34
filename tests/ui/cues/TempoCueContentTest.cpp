// The tempo cue page: which typed tempos and signatures the cue takes, the
// fade time shared with the "Cue" tab, and a fired cue reaching the player.
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "cues/actions/TempoChangeCue.h"
#include "ui/cues/CueBasicsEditor.h"
#include "ui/cues/CueEditorBase.h"
#include "ui/cues/TempoCueContent.h"
#include "ui/shell/ShellModelRig.h"
#include <gtest/gtest.h>

namespace
{
// Each test gets a tempo cue in a fresh list with its editor already open. The rig is declared
// first and so destroyed last, after the editor that uses its data module.
class TempoPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cues are carried out on the manager's tick, so it has to run before the last test can
        // wait for a fired cue to finish.
        manager().startTick();
        list = manager().addNewCueList();
        cue = new TempoChangeCue();
        list->insertCue (cue, -1, false);
        editor = std::make_unique<CueEditorBase> (*cue, *rig.dataModule);
    }

    void TearDown() override
    {
        // The editor refers to the cue, so it is closed before the lists are cleared.
        editor.reset();
        manager().clear();
    }

    CueListManager& manager() { return rig.dataModule->getCueListManager(); }
    // The page is looked up at every call and the cast is not checked, so the first tab must hold
    // a TempoCueContent.
    TempoCueContent& page() { return *dynamic_cast<TempoCueContent*> (editor->getTabContentComponent (0)); }

    /** Types the text into the field and presses return. */
    static void commit (juce::TextEditor& field, const juce::String& text)
    {
        // The text is set without a change message, so it is the return key that makes the page
        // take it.
        field.setText (text, false);
        field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        TestHelpers::runMessageLoopFor (20);
    }

    ShellModelRig rig;
    CueList* list = nullptr;
    TempoChangeCue* cue = nullptr;
    std::unique_ptr<CueEditorBase> editor;
};
} // namespace

TEST_F (TempoPage, OnlyAFiniteTempoWithinThePlayersRangeIsTaken)
{
    EXPECT_EQ (page().getTempoField().getText(), "120.0");
    struct Case
    {
        const char* text;
        float stored; // 0: the entry is ignored
        // An accepted tempo is shown again with one decimal while the cue keeps what was typed:
        // 98.26 is stored and 98.3 shown. A refused entry stays in the field as typed.
        const char* shown;
    };
    const Case cases[] = {
        { "98.26", 98.26f, "98.3" }, { "1", 1.0f, "1.0" },     { "999", 999.0f, "999.0" },
        { "0.5", 0.0f, "0.5" },      { "0", 0.0f, "0" },       { "-120", 0.0f, "-120" },
        { "abc", 0.0f, "abc" },      { "inf", 0.0f, "inf" },   { "-inf", 0.0f, "-inf" },
        { "nan", 0.0f, "nan" },      { "1e40", 0.0f, "1e40" }, { "1000", 0.0f, "1000" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // Every round starts from 100, a value that no case enters, so finding it afterwards means
        // that the entry was ignored. Waiting for the field keeps a late refresh from overwriting
        // the typed text.
        cue->tempo = 100.0f;
        cue->sendChangeMessage();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page().getTempoField().getText() == "100.0"; }));

        commit (page().getTempoField(), c.text);
        TestHelpers::runMessageLoopFor (30);
        EXPECT_FLOAT_EQ (cue->tempo, c.stored > 0.0f ? c.stored : 100.0f);
        EXPECT_TRUE (std::isfinite (cue->tempo));
        EXPECT_EQ (page().getTempoField().getText(), juce::String (c.shown));
    }
}

TEST_F (TempoPage, SignatureFieldsTakeTheirLeadingNumberAboveZero)
{
    struct Case
    {
        bool upper;
        const char* text;
        int stored; // 0: ignored
    };
    // Reading stops at the first character that is not part of the number: "7x" gives 7, but "x7"
    // has no leading number and is ignored. The lower field takes 3 as well, so it is not limited
    // to powers of two.
    const Case cases[] = {
        { true, "7x", 7 }, { true, "x7", 0 }, { true, "0", 0 }, { true, "-3", 0 },
        { false, "3", 3 }, { false, "", 0 },  { false, "16", 16 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.upper ? "upper " : "lower ") + c.text);
        cue->timeSigUpper = cue->timeSigLower = 4;
        auto& field = c.upper ? page().getUpperField() : page().getLowerField();
        commit (field, c.text);
        EXPECT_EQ (c.upper ? cue->timeSigUpper : cue->timeSigLower, c.stored > 0 ? c.stored : 4);
        EXPECT_EQ (c.upper ? cue->timeSigLower : cue->timeSigUpper, 4) << "the other field is left alone";
    }

    // Leaving a field commits it as return does.
    page().getLowerField().setText ("8", false);
    // The handler is called directly, so the test does not depend on the window having the real
    // keyboard focus.
    page().getLowerField().focusLost (juce::Component::focusChangedByMouseClick);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return cue->timeSigLower == 8; }));
}

// Both tabs edit the cue's one duration. It is typed in seconds and stored in milliseconds, so
// "1.5" becomes 1500. The test goes from the page to the tab and then back.
TEST_F (TempoPage, FadeTimeIsSharedWithTheCueTab)
{
    commit (page().getFadeTimeField(), "1.5");
    EXPECT_EQ (cue->getDuration(), 1500);
    auto& basicsFade = editor->getBasicsEditor().getFadeTimeField();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return basicsFade.getText() == formatCueTime (1500); }));

    commit (basicsFade, "3");
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil (
        [&] { return page().getFadeTimeField().getText() == formatCueTime (3000); }));
}

TEST_F (TempoPage, AFiredCueSetsThePlayersTempoAndSignature)
{
    commit (page().getTempoField(), "90.5");
    commit (page().getUpperField(), "3");
    commit (page().getLowerField(), "8");
    // The player is put at another tempo, so 90.5 must come from the cue. That number is exact in
    // a float, which lets the double comparison below hold.
    rig.player->setTempo (120.0);

    ASSERT_TRUE (list->fireCue (cue, false));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! cue->isRunningFlagSet(); }));
    EXPECT_DOUBLE_EQ (rig.player->getTempo(), 90.5);
    EXPECT_EQ (rig.player->getTimeSigNumerator(), 3);
    EXPECT_EQ (rig.player->getTimeSigDenominator(), 8);
}
