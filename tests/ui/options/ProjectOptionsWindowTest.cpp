// The project options: the solo mode written into the data module's
// project options, and the MIDI clock settings written into the live audio
// core and graph player, on a rig with injected MIDI inputs.
#include "engine/AudioCore.h"
#include "support/TestHelpers.h"
#include "engine/ids/ProjectIds.h"
#include "engine/midi/MidiHandler.h"
#include "engine/player/GraphProcessor.h"
#include "library/project/VrProject.h"
#include "support/TestMidiPortSystem.h"
#include "ui/options/OptionsTestSupport.h"
#include "ui/options/ProjectOptionsWindow.h"
#include "ui/shell/ShellModelRig.h"
#include <gtest/gtest.h>
#include <stdexcept>

using OptionsTestSupport::findControl;

namespace
{
// The window is built on request, not in a SetUp, so a test can first put the rig into the state
// the pages should show.
class ProjectOptionsTest : public ::testing::Test
{
protected:
    // Opening again replaces the window: the new one is built first, then the old one is
    // destroyed. References taken through control() before a second call therefore dangle and must
    // be fetched again.
    ProjectOptionsWindow& open()
    {
        window = std::make_unique<ProjectOptionsWindow> (rig.dataModule->getProject(), *rig.dataModule);
        return *window;
    }

    // Looks on one tab page and gives a reference, so the tests need no null checks of their own.
    template <typename T>
    T& control (int pageIndex, const juce::String& name, int occurrence = 0)
    {
        auto* found = findControl<T> (*window->getTabs().getTabContentComponent (pageIndex), name, occurrence);
        // Throwing ends the test with the missing control's name, where dereferencing null would
        // take the whole test program down.
        if (found == nullptr)
            throw std::runtime_error (("no control " + name).toStdString());
        return *found;
    }

    /** Feeds the player's clock a run of ticks at that tempo (averaging on,
        a history value every sixth tick). */
    void feedClock (double bpm, int ticks)
    {
        for (int i = 0; i < ticks; ++i)
        {
            // MIDI clock sends 24 ticks per quarter note, so 120 bpm gives 60000 / 120 / 24 =
            // 20.83 ms between ticks. The time runs on across calls, which keeps the time stamps
            // rising.
            clockTimeMs += 60000.0 / bpm / 24.0;
            // The ticks go straight to the player with computed times, so no real time has to
            // pass.
            rig.player->handleMidiClockMessage (juce::MidiMessage::midiClock(), clockTimeMs);
        }
    }

    // Declared before the rig, so the ports exist when the rig is constructed and outlive it. A
    // name's place in this list is the port index the tests use: "Clock" is 2.
    TestMidiPortSystem ports { { "Keys", "Pads", "Clock" }, {} };
    ShellModelRig rig;
    // Declared after the rig and so destroyed before it, while the project and data module that
    // the window was given still exist.
    std::unique_ptr<ProjectOptionsWindow> window;
    double clockTimeMs = 1000.0;
};

// These follow the tab order that the first test checks.
constexpr int projectGeneralPage = 0;
constexpr int projectMidiPage = 1;
} // namespace

TEST_F (ProjectOptionsTest, TwoPagesAtTheLeftOfA600By500Window)
{
    auto& options = open();
    auto& tabs = options.getTabs();
    // Compares addresses: the window must work on the rig's own project, not on a copy.
    EXPECT_EQ (&options.getProject(), &rig.dataModule->getProject());
    EXPECT_EQ (options.getBounds(), juce::Rectangle<int> (0, 0, 600, 500));
    EXPECT_EQ (tabs.getTabBarDepth(), 180);
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "General", "Midi" }));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        EXPECT_EQ (tabs.getTabBackgroundColour (i), juce::Colour (0xff3b3b3b));
}

// The radios follow the project's flag and write it straight back, without
// marking the project as changed; the project file carries it.
TEST_F (ProjectOptionsTest, TheSoloModeRadiosWriteTheProjectsFlag)
{
    auto& project = rig.dataModule->getProject();
    auto& flags = rig.dataModule->getProjectOptions();
    // Starts from an unchanged project, so that hasChanged() further down answers for the clicks
    // alone.
    project.setChanged (false);

    // Ending on true matters: the last window opens with solo in place on, so the first click on
    // the listen radio below is a real change.
    for (const bool soloInPlace : { false, true })
    {
        flags.useSIPmode = soloInPlace;
        open();
        EXPECT_EQ (control<juce::ToggleButton> (projectGeneralPage, "soloModeSIPButton").getToggleState(), soloInPlace);
        EXPECT_EQ (control<juce::ToggleButton> (projectGeneralPage, "soloModeListenButton").getToggleState(), ! soloInPlace);
    }

    auto& listen = control<juce::ToggleButton> (projectGeneralPage, "soloModeListenButton");
    auto& sip = control<juce::ToggleButton> (projectGeneralPage, "soloModeSIPButton");
    EXPECT_EQ (listen.getRadioGroupId(), 1);
    EXPECT_EQ (sip.getRadioGroupId(), 1);

    OptionsTestSupport::click (listen);
    EXPECT_FALSE (flags.useSIPmode);
    EXPECT_FALSE (sip.getToggleState());
    // A plain toggle would switch off at the second click and could flip the flag with it.
    OptionsTestSupport::click (listen);
    EXPECT_FALSE (flags.useSIPmode) << "a radio that is on stays on";
    OptionsTestSupport::click (sip);
    EXPECT_TRUE (flags.useSIPmode);
    EXPECT_FALSE (project.hasChanged());

    const auto file = rig.appData.getHome().getChildFile ("Solo.rack2");
    ASSERT_TRUE (project.writeProjectFile (file, false).wasOk());
    juce::ValueTree stored;
    ASSERT_TRUE (VrProject::readProjectFile (file, stored).wasOk());
    // The last click left the flag true on purpose. A property missing from the file would read as
    // false, so this fails for a flag that was not written as well as for a wrong one.
    EXPECT_TRUE ((bool) stored.getChildWithName (ProjectIds::projectSettings)[ProjectIds::useSIPmode]);
}

TEST_F (ProjectOptionsTest, TheClockSourceListsTheEnabledInputsAndMovesTheClockListening)
{
    auto& midi = rig.core->getMidiHandler();
    midi.removeAllInputDevices();
    // The arguments pair a port index with a device id, 0 with 10 here. The combo box and the
    // player deal in ids, while inject() further down takes the index.
    auto* keys = midi.addInputDevice (0, 10, "Keys", true);
    auto* pads = midi.addInputDevice (1, 11, "Pads", false);
    auto* clock = midi.addInputDevice (2, 12, "Clock", true);
    ASSERT_TRUE (keys != nullptr && pads != nullptr && clock != nullptr);
    rig.core->setMidiClockInputDevice (10);

    open();
    auto& combo = control<juce::ComboBox> (projectMidiPage, "comboClockDevice");
    juce::StringArray items;
    // Joining text and id lets one comparison check the wording, the ids and the order together.
    // "Pads" is missing from the expected list because it was added as disabled.
    for (int i = 0; i < combo.getNumItems(); ++i)
        items.add (combo.getItemText (i) + "=" + juce::String (combo.getItemId (i)));
    EXPECT_EQ (items, juce::StringArray ({ "No Device Selected=-1", "Keys=10", "Clock=12" }));
    EXPECT_EQ (combo.getSelectedId(), 10);
    EXPECT_FALSE (combo.isTextEditable());

    // Choosing a device moves the clock there: its clock now reaches the player.
    combo.setSelectedId (12, juce::sendNotificationSync);
    EXPECT_EQ (rig.player->getMidiClockInputDevice(), 12);
    rig.player->setMidiClockSync (true);
    rig.player->setMidiClockAveraging (false);
    // 50 bpm serves as a marker for "no clock has arrived yet". Ticks about 20 ms apart amount to
    // 60000 / 20 / 24 = 125 bpm, well away from it.
    rig.player->setTempo (50.0);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) TestHelpers::generousMs (10000);
    // A tempo comes from the distance between ticks, so they are sent until the player reacts. The
    // deadline keeps a clock that is not followed from hanging the test.
    while (rig.player->getTempo() == 50.0 && juce::Time::getMillisecondCounter() < deadline)
    {
        ports.inject (2, juce::MidiMessage::midiClock());
        juce::Thread::sleep (20);
    }
    // Sleep times vary from machine to machine, so the test asks for a changed tempo and not for
    // an exact one.
    EXPECT_NE (rig.player->getTempo(), 50.0) << "the clock input is followed";
    rig.player->setMidiClockSync (false);

    // The id of the "No Device Selected" entry is also the value the player holds for no clock
    // device.
    combo.setSelectedId (-1, juce::sendNotificationSync);
    EXPECT_EQ (rig.player->getMidiClockInputDevice(), -1);

    // A clock device that is no longer an enabled input selects nothing,
    // which shows "No Device Selected"; the player keeps its id.
    for (const int gone : { 11, 40 })
    {
        // Device 11 exists but is disabled, and 40 was never added.
        rig.core->setMidiClockInputDevice (gone);
        open();
        auto& again = control<juce::ComboBox> (projectMidiPage, "comboClockDevice");
        // Index -1 means no entry is selected. Choosing the "No Device Selected" entry would give
        // index 0 and could write -1 to the player, losing the id.
        EXPECT_EQ (again.getSelectedItemIndex(), -1) << gone;
        EXPECT_EQ (again.getTextWhenNothingSelected(), "No Device Selected");
        EXPECT_EQ (rig.player->getMidiClockInputDevice(), gone);
    }

    // No inputs at all: only the "No Device Selected" entry.
    midi.removeAllInputDevices();
    open();
    EXPECT_EQ (control<juce::ComboBox> (projectMidiPage, "comboClockDevice").getNumItems(), 1);
}

TEST_F (ProjectOptionsTest, TheOffsetIsWholeSamplesWithinItsRange)
{
    // Set before the window opens, to see that the slider takes its first value from the player.
    rig.player->setMidiClockOffset (-2205);
    open();
    auto& offset = control<juce::Slider> (projectMidiPage, "sliderOffset");
    EXPECT_EQ (offset.getValue(), -2205.0);
    EXPECT_EQ (offset.getRange(), juce::Range<double> (-441000.0, 441000.0));
    EXPECT_EQ (offset.getSliderStyle(), juce::Slider::IncDecButtons);

    // Values beyond the range stop at its ends, a fraction is rounded to the nearest sample
    // (1234.6 gives 1235), and text without a number ends at 0.
    const std::pair<const char*, int> typed[] = { { "4410", 4410 },        { "500000", 441000 }, { "-500000", -441000 },
                                                  { "1234.6", 1235 },       { "0", 0 },           { "junk", 0 } };
    for (const auto& [text, samples] : typed)
    {
        OptionsTestSupport::typeInto (offset, text);
        EXPECT_EQ (rig.player->getMidiClockOffset(), samples) << text;
    }

    // The offset applies at the next start: with sync on, a reset goes there.
    OptionsTestSupport::typeInto (offset, "4410");
    rig.player->setMidiClockSync (true);
    rig.player->resetPosition();
    EXPECT_EQ (rig.player->getPositionInSamples(), 4410);
    rig.player->setMidiClockSync (false);
}

TEST_F (ProjectOptionsTest, SwitchingTheAverageOnDiscardsTheTempoHistory)
{
    rig.player->setMidiClockSync (true);
    // Averaging starts off, so the first click below is the one that switches it on.
    rig.player->setMidiClockAveraging (false);
    open();
    auto& average = control<juce::ToggleButton> (projectMidiPage, "averageButton");
    EXPECT_FALSE (average.getToggleState());

    OptionsTestSupport::click (average);
    EXPECT_TRUE (rig.player->isMidiClockAveraging());
    // Taken after the click, so the growth checked next comes from the fed ticks.
    const int before = rig.player->getMidiClockFollower().getHistory().size();
    // 25 ticks enclose 24 intervals, enough for several history values at one per six ticks.
    feedClock (120.0, 25);
    // Must hold before going on: with no history to discard, the empty list at the end would prove
    // nothing.
    ASSERT_GT (rig.player->getMidiClockFollower().getHistory().size(), before);

    OptionsTestSupport::click (average);
    EXPECT_FALSE (rig.player->isMidiClockAveraging());
    EXPECT_GT (rig.player->getMidiClockFollower().getHistory().size(), 0) << "switching off keeps it";
    OptionsTestSupport::click (average);
    EXPECT_TRUE (rig.player->isMidiClockAveraging());
    EXPECT_TRUE (rig.player->getMidiClockFollower().getHistory().isEmpty());

    // A page built later shows the flag as it is.
    open();
    EXPECT_TRUE (control<juce::ToggleButton> (projectMidiPage, "averageButton").getToggleState());
}

// A data module without an audio core: the MIDI controls are there but
// disabled, and touching them changes nothing.
TEST_F (ProjectOptionsTest, WithoutAnAudioCoreTheClockControlsAreDisabled)
{
    auto bare = DataModule::createWithoutAudioCore();
    ProjectOptionsWindow options (bare->getProject(), *bare);
    // This window belongs to the test and not to the fixture, so control() cannot be used on it.
    auto& page = *options.getTabs().getTabContentComponent (projectMidiPage);
    for (const auto* name : { "comboClockDevice", "sliderOffset", "averageButton" })
    {
        auto* found = findControl<juce::Component> (page, name);
        // Stops the test on a missing control, since the two lookups after the loop are
        // dereferenced unchecked.
        ASSERT_NE (found, nullptr) << name;
        EXPECT_FALSE (found->isEnabled()) << name;
    }
    // Setting a value from code notifies the listeners even on a disabled control. That runs the
    // handlers with no player behind them, which they must survive.
    findControl<juce::Slider> (page, "sliderOffset")->setValue (100.0, juce::sendNotificationSync);
    findControl<juce::ToggleButton> (page, "averageButton")->setToggleState (true, juce::sendNotificationSync);
}
