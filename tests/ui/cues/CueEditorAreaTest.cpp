#include "CueEditorRig.h"
#include "ui/UiTestSupport.h"
#include "look/ColourPalette.h"

using CueEditorArea_ = CueEditorRig;

TEST (CueEditorTabs, EachTypeShowsItsPagesThenCue)
{
    auto dataModule = DataModule::createWithoutAudioCore();
    const std::pair<int, juce::StringArray> cases[] = {
        { 0, { "Cue" } },
        { 16, { "Cue" } },
        { 17, { "Plugin Snapshot Settings", "Snapshot Filter", "Cue" } },
        { 22, { "Tempo Settings", "Cue" } },
        { 24, { "Midi Routing", "Key Zones & Filter", "Cue" } },
        { 27, { "Comment", "Cue" } },
        { 31, { "Source", "Levels", "Cue" } },
        { 33, { "Levels", "Cue" } },
    };

    for (const auto& [type, tabs] : cases)
    {
        std::unique_ptr<Cue> cue (CueFactory::createCueOfType (type));
        ASSERT_NE (cue, nullptr) << type;
        CueEditorBase editor (*cue, *dataModule);
        EXPECT_EQ (editor.getTabNames(), tabs) << type;
        EXPECT_EQ (editor.getTabContentComponent (editor.getNumTabs() - 1), &editor.getBasicsEditor()) << type;
    }

    for (int type = 17; type <= 33; ++type)
        EXPECT_EQ (CueEditorBase::getTypeTabNames (type).size() > 0, true) << type;
}

TEST_F (CueEditorArea_, FollowsTheTreeSelectionAndKeepsTheTabIndexWhereItCan)
{
    auto* group = addGroup ("1");
    auto* audioA = addCue (31, *group);
    auto* audioB = addCue (31, *group);
    auto* tempo = addCue (22, *group);
    settle();

    choose ({ audioA });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return tabNames().size() == 3; }));
    area.getEditor()->setCurrentTabIndex (2);

    choose ({ audioB });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return area.getEditor() != nullptr && basics().getCue() == audioB; }));
    EXPECT_EQ (area.getEditor()->getCurrentTabIndex(), 2);
    EXPECT_EQ (area.getEditor()->getBounds(), area.getLocalBounds());

    choose ({ tempo });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return tabNames().size() == 2; }));
    EXPECT_EQ (area.getEditor()->getCurrentTabIndex(), 0);
    EXPECT_EQ (area.getEditor()->getCurrentTabName(), "Tempo Settings");

    choose ({ group, audioA });
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return tabNames().size() == 1; }));
    EXPECT_EQ (basics().getCue(), group);

    tree().clearSelectedItems();
    tree().notifySelectionListeners();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return area.getEditor() == nullptr; }));
    const auto image = area.createComponentSnapshot (area.getLocalBounds());
    EXPECT_TRUE (UiTestSupport::near (image.getPixelAt (300, 200), colourPanelBackground)) << UiTestSupport::hex (image.getPixelAt (300, 200));
}

TEST_F (CueEditorArea_, AnEditorWhoseCueIsDeletedWritesNothingUntilTheAreaIsRebuilt)
{
    auto* group = addGroup ("1");
    auto* comment = addCue (27, *group);
    settle();
    area.cueSelectionChanged ({ comment });
    auto& page = basics();

    group->removeCue (comment, true);
    type (page.getNumberField(), "9");
    pressReturn (page.getPreWaitField());
    EXPECT_EQ (page.getCue(), nullptr);

    area.cueSelectionChanged ({});
    EXPECT_EQ (area.getEditor(), nullptr);
}
