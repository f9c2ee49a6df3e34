// Every text of every options page shows whole in the window as it opens:
// the pages are narrower than the window (the tabs take its left), and a
// question laid out for the whole width was once cut in half.
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/look/SpecialLooks.h"
#include "ui/look/VelarionLook.h"
#include "ui/options/AudioMidiOptionsWindow.h"
#include "ui/options/OptionsTestSupport.h"
#include "ui/options/ProgramOptionsWindow.h"
#include "ui/options/ProjectOptionsWindow.h"
#include "ui/shell/AppGlobals.h"
#include "ui/shell/ShellModelRig.h"
#include <gtest/gtest.h>

namespace
{
/** The process-wide tab look, as the application makes it. */
struct ScopedTabLooks
{
    ScopedTabLooks() { specialLooks = &looks; }
    ~ScopedTabLooks() { specialLooks = nullptr; }
    SpecialLooks looks;
};

/** Each page of the window in turn, as its tab shows it: the cut texts. */
juce::StringArray cutTextsOnEveryOptionsPage (OptionsDialog& window)
{
    juce::StringArray cut;
    auto& tabs = window.getTabs();
    for (int i = 0; i < tabs.getNumTabs(); ++i)
    {
        tabs.setCurrentTabIndex (i);
        for (const auto& text : UiTestSupport::findCutTexts (window))
            cut.add (tabs.getTabNames()[i] + ": " + text);
    }
    return cut;
}
} // namespace

TEST (OptionsTextFit, EveryTextOfEveryOptionsPageShowsWhole)
{
    UiTestSupport::ScopedDefaultLook<VelarionLook> look;
    ScopedTabLooks looks;
    ShellModelRig rig;
    ProgramSettings::get().clear();

    ProgramOptionsWindow program (*rig.dataModule);
    ProjectOptionsWindow project (rig.dataModule->getProject(), *rig.dataModule);
    AudioMidiOptionsWindow audioMidi (nullptr, nullptr, rig.dataModule.get());

    EXPECT_EQ (cutTextsOnEveryOptionsPage (program).joinIntoString ("\n"), "");
    EXPECT_EQ (cutTextsOnEveryOptionsPage (project).joinIntoString ("\n"), "");
    EXPECT_EQ (cutTextsOnEveryOptionsPage (audioMidi).joinIntoString ("\n"), "");

    // The two questions of the global snapshot page wrap onto two lines
    // each, with their answers below them.
    program.getTabs().setCurrentTabIndex (2);
    auto& page = *program.getTabs().getTabContentComponent (2);
    UiTestSupport::saveArtefact (program.createComponentSnapshot (program.getLocalBounds()),
                                 "ProgramOptionsGlobalSnapshots.png");
    EXPECT_LT (page.getWidth(), 594);
    auto* bypass = OptionsTestSupport::findControl<juce::ToggleButton> (page, "bypassButton");
    auto* filterChain = OptionsTestSupport::findControl<juce::ToggleButton> (page, "filterChain");
    ASSERT_NE (bypass, nullptr);
    ASSERT_NE (filterChain, nullptr);
    juce::Array<juce::Label*> questions;
    for (auto* child : page.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText().startsWith ("When"))
            questions.add (label);
    ASSERT_EQ (questions.size(), 2);
    EXPECT_LE (questions[0]->getRight(), page.getWidth());
    EXPECT_GE (bypass->getY(), questions[0]->getBottom() - 2);
    EXPECT_GE (questions[1]->getY(), bypass->getBottom());
    EXPECT_GE (filterChain->getY(), questions[1]->getBottom() - 2);
}

// The check itself: a text cut by its parent's edge is found.
TEST (OptionsTextFit, ATextCutByItsParentIsFound)
{
    UiTestSupport::ScopedDefaultLook<VelarionLook> look;
    juce::Component page;
    page.setSize (200, 100);
    juce::Label question ("question", "When recalling a snapshot, plugins should:");
    question.setFont (juce::Font (14.0f));
    page.addAndMakeVisible (question);

    question.setBounds (0, 0, 400, 24);
    EXPECT_EQ (UiTestSupport::findCutTexts (page).size(), 1);
    question.setBounds (0, 0, 200, 40); // two lines
    EXPECT_EQ (UiTestSupport::findCutTexts (page).joinIntoString ("\n"), "");
    question.setBounds (0, 0, 200, 12); // less than a line high
    EXPECT_EQ (UiTestSupport::findCutTexts (page).size(), 1);
    question.setVisible (false);
    question.setBounds (0, 0, 400, 24);
    EXPECT_EQ (UiTestSupport::findCutTexts (page).joinIntoString ("\n"), "");
}
