// The MIDI mute cue's page: rows of every plug-in then every chain, a click
// stepping a processor through left alone, muted and un-muted, the two
// buttons, the row colours, and the cue fired on the tick.
#include "CuePageRig.h"
#include "cues/actions/MidiMuteCue.h"
#include "engine/chains/ChainManager.h"
#include "ui/cues/MidiMuteCueEditor.h"
#include "look/ColourPalette.h"

namespace
{
// Sets up one plug-in on its own, the chain "Strings" with one plug-in inside, and an empty mute
// cue. That gives the page three rows: 0 and 1 for the plug-ins, 2 for the chain.
class MidiMutePage : public CuePageRig
{
protected:
    void SetUp() override
    {
        // Runs first, because the engine and the helpers used below come from the rig.
        CuePageRig::SetUp();
        chain = core->getChainManager().createChain ("Strings", {}, false, {}, false);
        standAlone = addGain();
        inChain = addGain (chain);
        ASSERT_NE (inChain, nullptr);
        cue = add (new MidiMuteCue());
    }

    void clickRow (MidiMuteCueEditor& page, int row)
    {
        // Calls the list box callback directly: the row is the argument, so the position in the
        // event does not choose it.
        page.listBoxItemClicked (row, UiTestSupport::mouseEventAt (page.listBox, { 5.0f, 5.0f }));
        TestHelpers::runMessageLoopFor (10);
    }

    /** The colour painted at the left of the row, over mid grey. */
    static juce::Colour rowColour (MidiMuteCueEditor& page, int row)
    {
        const auto image = UiTestSupport::paintImage (200, 20, [&] (juce::Graphics& g) {
            page.paintListBoxItem (row, g, 200, 20, true);
        });
        // Read at the left edge, halfway down the 20 pixel row.
        return image.getPixelAt (1, 10);
    }

    ProcessorChain* chain = nullptr;
    PluginContainer* standAlone = nullptr;
    PluginContainer* inChain = nullptr;
    MidiMuteCue* cue = nullptr;
};

// What rowColour() returns where a row paints nothing of its own.
const juce::Colour grey { 0xff808080 };
} // namespace

TEST_F (MidiMutePage, ListsEveryPluginThenEveryChain)
{
    MidiMuteCueEditor page (*cue, *dataModule);
    ASSERT_EQ (page.getNumRows(), 3);
    EXPECT_EQ (page.getProcessorForRow (0), standAlone);
    EXPECT_EQ (page.getProcessorForRow (1), inChain) << "a plug-in inside a chain has its own row";
    EXPECT_EQ (page.getProcessorForRow (2), chain);
    // One past the last row gives null, not a stale processor.
    EXPECT_EQ (page.getProcessorForRow (3), nullptr);

    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE (UiTestSupport::near (rowColour (page, row), grey))
            << "a new cue colours nothing, even selected; row " << row;
}

TEST_F (MidiMutePage, ClicksCycleMutedUnmutedAndLeftAlone)
{
    MidiMuteCueEditor page (*cue, *dataModule);
    const int id = inChain->getProcessorId();

    // The state expected after one click. Listed but not muted means that the cue will un-mute the
    // processor; not listed means that it leaves it alone.
    struct Step
    {
        bool listed, muted;
        juce::Colour colour;
    };
    for (const auto& step : { Step { true, true, colourAlertPink }, Step { true, false, colourActiveGreen },
                              Step { false, false, grey } })
    {
        clickRow (page, 1);
        EXPECT_EQ (cue->hasEntry (id), step.listed);
        EXPECT_EQ (cue->getMidiMute (id), step.muted);
        EXPECT_TRUE (UiTestSupport::near (rowColour (page, 1), step.colour)) << UiTestSupport::hex (rowColour (page, 1));
    }
    // The third click takes the entry out again instead of keeping a neutral one.
    EXPECT_EQ (cue->getNumEntries(), 0);
}

TEST_F (MidiMutePage, MuteAllAndClearAllThenTheCueFiredOnTheTick)
{
    MidiMuteCueEditor page (*cue, *dataModule);
    cue->setMidiMute (987654, false, false); // a processor that is gone stays listed

    click (page.btnAll);
    // Three rows plus the entry of the missing processor make 4.
    EXPECT_EQ (cue->getNumEntries(), 4);
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_TRUE (cue->getMidiMute (page.getProcessorForRow (row)->getProcessorId()));
        EXPECT_TRUE (UiTestSupport::near (rowColour (page, row), colourAlertPink)) << row;
    }

    ASSERT_TRUE (fireAndWait (cue));
    EXPECT_TRUE (standAlone->isMidiMuted());
    EXPECT_TRUE (inChain->isMidiMuted());
    EXPECT_TRUE (chain->isMidiMuted());

    click (page.btnClear);
    // Clearing also removes the entry that has no row.
    EXPECT_EQ (cue->getNumEntries(), 0);
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE (UiTestSupport::near (rowColour (page, row), grey)) << row;

    // A row stepped to un-muted un-mutes only that processor.
    clickRow (page, 0);
    // From left alone, the first click gives muted and this second one un-muted.
    clickRow (page, 0);
    ASSERT_TRUE (fireAndWait (cue));
    EXPECT_FALSE (standAlone->isMidiMuted());
    // Still muted from the first firing: clearing changed only the cue, and the chain had no entry
    // when the cue fired again.
    EXPECT_TRUE (chain->isMidiMuted());
}

TEST_F (MidiMutePage, ADeletedCueShowsNoRowsAndIgnoresClicks)
{
    MidiMuteCueEditor page (*cue, *dataModule);
    // Deletes the cue under the open page; the calls below must then find neither rows nor a cue
    // to write to.
    list->removeCue (cue, true);
    cue = nullptr;
    page.refreshFromCue();
    EXPECT_EQ (page.getNumRows(), 0);

    clickRow (page, 0);
    click (page.btnAll);
    click (page.btnClear);
    EXPECT_TRUE (UiTestSupport::near (rowColour (page, 0), grey));
}
