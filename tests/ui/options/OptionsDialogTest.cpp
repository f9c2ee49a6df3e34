// The frame of the options windows: its layout, its look, and how its
// dialog ends, by "OK" or by Escape, keeping what the pages wrote.
#include "support/TestHelpers.h"
#include "ui/look/SpecialLooks.h"
#include "ui/options/OptionsTestSupport.h"
#include "ui/UiTestSupport.h"
#include "ui/options/ProgramOptionsWindow.h"
#include "ui/options/ProjectOptionsWindow.h"
#include "ui/shell/AppGlobals.h"
#include "ui/shell/ShellModelRig.h"
#include <gtest/gtest.h>

namespace
{
/** Runs the content in a modal dialog window that Escape closes, lets act
    end it, and returns the modal result (-1: it did not end in time). */
int runInDialog (juce::Component& content, const std::function<void (juce::DialogWindow&)>& act)
{
    // The last argument lets Escape close the dialog, which the Escape test relies on. The content
    // is passed as not owned, because the caller keeps it and reads from it afterwards, and the
    // dialog takes its size from the content.
    juce::DialogWindow dialog ("Options", juce::Colours::black, true);
    dialog.setContentNonOwned (&content, true);
    dialog.setVisible (true);
    // -1 means "still open". It cannot be mistaken for a real ending here, since OK gives 1 and
    // Escape gives 0.
    int result = -1;
    // The modal callback arrives through the message loop, so act only starts the ending and the
    // wait below lets it finish.
    dialog.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }));
    act (dialog);
    TestHelpers::runMessageLoopUntil ([&] { return result != -1; }, 5000);
    // Takes the caller's content out of the window before the window is destroyed at the end of
    // the function.
    dialog.clearContentComponent();
    return result;
}

/** The process-wide tab look, as the application makes it. */
struct ScopedSpecialLooks
{
    // The member is built before the constructor body runs and destroyed after the destructor
    // body, so the global pointer is set only while the looks exist. Declare this object before
    // the windows in a test, so that they are destroyed first.
    ScopedSpecialLooks() { specialLooks = &looks; }
    ~ScopedSpecialLooks() { specialLooks = nullptr; }
    SpecialLooks looks;
};
} // namespace

TEST (OptionsDialog, TabsFillTheFrameAndOkSitsOverTheirBottomRightCorner)
{
    ScopedSpecialLooks looks;
    OptionsDialog dialog;
    auto& tabs = dialog.getTabs();
    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 600, 400));
    EXPECT_EQ (tabs.getBounds(), dialog.getLocalBounds());
    EXPECT_EQ (tabs.getOrientation(), juce::TabbedButtonBar::TabsAtLeft);
    EXPECT_EQ (tabs.getTabBarDepth(), 59);
    // The bare frame adds no pages, so no tab is current.
    EXPECT_EQ (tabs.getCurrentTabIndex(), -1);
    EXPECT_EQ (&dialog.getLookAndFeel(), &looks.looks);
    EXPECT_EQ (&tabs.getTabbedButtonBar().getLookAndFeel(), &looks.looks);

    auto& ok = dialog.getOkButton();
    EXPECT_EQ (ok.getComponentID(), "okButton");
    EXPECT_EQ (ok.getButtonText(), "OK");
    // The button keeps 7 pixels from the right and 9 from the bottom: 600 - 150 - 7 = 443 and 400
    // - 24 - 9 = 367.
    EXPECT_EQ (ok.getBounds(), juce::Rectangle<int> (443, 367, 150, 24));
    // JUCE paints later children over earlier ones, so the button must be the last child or the
    // tabs, which fill the whole frame, would cover it.
    EXPECT_EQ (dialog.getIndexOfChildComponent (&ok), dialog.getNumChildComponents() - 1) << "in front of the tabs";

    // After the resize the same margins hold: 700 - 157 = 543 and 450 - 33 = 417.
    dialog.setSize (700, 450);
    EXPECT_EQ (ok.getBounds(), juce::Rectangle<int> (543, 417, 150, 24));
    EXPECT_EQ (tabs.getBounds(), dialog.getLocalBounds());
}

TEST (OptionsDialog, OkEndsTheDialogWithOneAndEscapeKeepsWhatThePagesWrote)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    ShellModelRig rig;
    ProgramSettings::get().clear();
    {
        ProgramOptionsWindow options (*rig.dataModule);
        // triggerClick only posts the click, so it is handled once the loop runs, when the dialog
        // is already modal.
        EXPECT_EQ (runInDialog (options, [&] (juce::DialogWindow&) { options.getOkButton().triggerClick(); }), 1);
    }
    {
        ProgramOptionsWindow options (*rig.dataModule);
        auto& page = *options.getTabs().getTabContentComponent (1);
        auto* tips = OptionsTestSupport::findControl<juce::ToggleButton> (page, "showToolTips");
        ASSERT_NE (tips, nullptr);
        // With cleared settings the toggle comes up on, so this one click stores false.
        OptionsTestSupport::click (*tips);
        EXPECT_EQ (runInDialog (options, [] (juce::DialogWindow& dialog) {
                       // The call goes through the Component base, where keyPressed is public, and
                       // virtual dispatch still reaches the dialog's own handling.
                       static_cast<juce::Component&> (dialog).keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
                   }),
                   0);
    }
    // The fallback is true, so this passes only if false was really stored and survived both
    // Escape and the end of the window.
    EXPECT_FALSE (ProgramSettings::get().getBoolValue (SettingsKeys::EnableToolTips, true));
}

// The frame's colour shows beside the tab buttons, each page in the tab
// colour, and the MIDI page frames its clock controls.
TEST (OptionsDialog, FrameAndPagesArePaintedInTheirColours)
{
    ScopedSpecialLooks looks;
    ShellModelRig rig;
    ProgramOptionsWindow program (*rig.dataModule);
    ProjectOptionsWindow project (rig.dataModule->getProject(), *rig.dataModule);
    // The MIDI page must be the current tab before the snapshot, or another page would be in the
    // picture.
    project.getTabs().setCurrentTabIndex (1);

    const auto programPicture = program.createComponentSnapshot (program.getLocalBounds());
    const auto projectPicture = project.createComponentSnapshot (project.getLocalBounds());
    UiTestSupport::saveArtefact (programPicture, "ProgramOptionsWindow.png");
    UiTestSupport::saveArtefact (projectPicture, "ProjectOptionsWindowMidi.png");

    auto* midiPage = project.getTabs().getTabContentComponent (1);
    // The page's position is relative to the tabs, so the position of the tabs is added to get
    // coordinates in the window's picture.
    const auto frameTopLeft = midiPage->getBoundsInParent().getPosition() + project.getTabs().getPosition();

    struct Sample
    {
        const char* what;
        const juce::Image& picture;
        juce::Point<int> at;
        juce::Colour colour;
    };
    // The first point lies at x 20, in the strip of the tab buttons and below them; the second
    // lies on the page, above the OK button. The last two points share x 300: row 159 is on the
    // frame line and row 150, nine pixels higher, is already the page colour.
    const Sample samples[] = {
        { "frame below the tab buttons", programPicture, { 20, 480 }, juce::Colour (0xff2d2a2a) },
        { "a page's empty area", programPicture, { 560, 420 }, juce::Colour (0xff3b3b3b) },
        { "the clock frame's left edge", projectPicture, frameTopLeft + juce::Point<int> (4, 100),
          juce::Colour (0xff9c9c9c) },
        { "the clock frame's bottom edge", projectPicture, frameTopLeft + juce::Point<int> (300, 159),
          juce::Colour (0xff9c9c9c) },
        { "inside the clock frame", projectPicture, frameTopLeft + juce::Point<int> (300, 150),
          juce::Colour (0xff3b3b3b) },
    };
    for (const auto& s : samples)
        EXPECT_TRUE (UiTestSupport::pixelIs (s.picture, s.at.x, s.at.y, s.colour)) << s.what;
}
