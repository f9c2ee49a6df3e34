// The program options: four pages over "settings.xml", built on a rig of
// their own in a temporary application-support folder, driven through
// their controls and read back from the settings object and the file.
#include "engine/player/GraphProcessor.h"
#include "library/project/VrProject.h"
#include "support/TestHelpers.h"
#include "ui/options/OptionsTestSupport.h"
#include "ui/options/ProgramOptionsWindow.h"
#include "ui/shell/ShellModelRig.h"
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>

using OptionsTestSupport::findControl;
using OptionsTestSupport::valueOnDisk;

namespace
{
// The values serve as tab indexes, so their order must follow the order of the window's tabs.
enum Page
{
    generalPage,
    messagesPage,
    globalSnapshotsPage,
    autoSavePage
};

class ProgramOptionsTest : public ::testing::Test
{
protected:
    // The rig is a member and so already exists here; clearing the settings keeps values of an
    // earlier test from leaking in.
    void SetUp() override { ProgramSettings::get().clear(); }

    /** A fresh window over the settings as they are now. */
    ProgramOptionsWindow& open()
    {
        // The new window is built before the old one is destroyed, so for a moment both exist.
        // References to controls of the old window are invalid afterwards.
        window = std::make_unique<ProgramOptionsWindow> (*rig.dataModule);
        return *window;
    }

    // Needs open() first and a valid index, since neither pointer is checked.
    juce::Component& page (int index) { return *window->getTabs().getTabContentComponent (index); }

    juce::ToggleButton& toggle (int pageIndex, const juce::String& name)
    {
        auto* found = findControl<juce::ToggleButton> (page (pageIndex), name);
        // Throwing ends the test with the control's name, where a helper returning a reference
        // could not use ASSERT and a null pointer would crash the run.
        if (found == nullptr)
            throw std::runtime_error (("no toggle " + name).toStdString());
        return *found;
    }

    juce::Slider& slider (int pageIndex, const juce::String& name)
    {
        auto* found = findControl<juce::Slider> (page (pageIndex), name);
        if (found == nullptr)
            throw std::runtime_error (("no slider " + name).toStdString());
        return *found;
    }

    // Fetched anew on each call, because some tests close and reopen the settings midway and
    // should not hold on to the earlier object.
    static juce::PropertiesFile& settings() { return ProgramSettings::get(); }

    // Declared before the window, so the window is destroyed first, while the data module it was
    // given still exists.
    ShellModelRig rig;
    std::unique_ptr<ProgramOptionsWindow> window;
};
} // namespace

TEST_F (ProgramOptionsTest, FourPagesInOrderAtTheLeftOfA600By500Window)
{
    auto& options = open();
    auto& tabs = options.getTabs();
    EXPECT_EQ (options.getBounds(), juce::Rectangle<int> (0, 0, 600, 500));
    EXPECT_EQ (tabs.getTabBarDepth(), 180);
    EXPECT_EQ (tabs.getOrientation(), juce::TabbedButtonBar::TabsAtLeft);
    EXPECT_EQ (tabs.getTabNames(), juce::StringArray ({ "General", "Messages", "Global Snapshots", "Auto Save" }));
    EXPECT_EQ (tabs.getCurrentTabIndex(), 0);
    // The same margins as in the plain frame, at this height: 500 - 24 - 9 = 467.
    EXPECT_EQ (options.getOkButton().getBounds(), juce::Rectangle<int> (443, 467, 150, 24));
    for (int i = 0; i < tabs.getNumTabs(); ++i)
        EXPECT_EQ (tabs.getTabBackgroundColour (i), juce::Colour (0xff3b3b3b));
}

// An empty settings file: the pages show the defaults their readers use,
// and only the toggles built with notification that come up on store
// themselves.
TEST_F (ProgramOptionsTest, WithEmptySettingsThePagesShowTheDefaultsAndStoreOnlyTheNotifyingToggles)
{
    open();

    struct Shown
    {
        Page page;
        const char* toggle;
        bool on;
    };
    // The radio buttons are listed too, including those that must be off, so a group with two
    // choices lit would fail.
    const Shown toggles[] = {
        { generalPage, "openLastProject", false },       { generalPage, "resetAudioDevice", true },
        { generalPage, "forceSnapshotsBtn", true },      { generalPage, "openPluginWindows", true },
        { generalPage, "pluginWindowsTotop", false },    { messagesPage, "confirmPlugSnapUpdate", true },
        { messagesPage, "confirmPluginReplacement", true }, { messagesPage, "promtSaveCheck", true },
        { messagesPage, "showToolTips", true },          { globalSnapshotsPage, "isoButton", true },
        { globalSnapshotsPage, "bypassButton", false },  { globalSnapshotsPage, "filterUnFiltered", true },
        { globalSnapshotsPage, "filterFiltered", false }, { globalSnapshotsPage, "filterChain", false },
        { autoSavePage, "autoSaveButton", false },
    };
    for (const auto& t : toggles)
        EXPECT_EQ (toggle (t.page, t.toggle).getToggleState(), t.on) << t.toggle;

    EXPECT_EQ (slider (generalPage, "new slider").getValue(), 4.0);
    EXPECT_EQ (slider (autoSavePage, "sliderInterval").getValue(), 3.0);
    EXPECT_EQ (slider (autoSavePage, "sliderCopyCount").getValue(), 3.0);

    // The window is closed before the keys are read, so anything it writes on its way out is
    // counted as well.
    window.reset();
    auto keys = settings().getAllProperties().getAllKeys();
    // Sorted so that the comparison does not depend on the order in which the pages stored their
    // keys.
    keys.sort (false);
    // Other toggles also come up on, such as "forceSnapshotsBtn" and "openPluginWindows", yet
    // their keys must be missing here: showing a default does not store it.
    EXPECT_EQ (keys, juce::StringArray ({ "EnableToolTips", "PluginReplacementConfirm", "PluginSnapshotConfirm",
                                          "RestAudioOnProjectLoad", "ShowSaveDialogOnClose" }));
    // The fallback is false, so each key must really hold true.
    for (const auto& key : keys)
        EXPECT_TRUE (settings().getBoolValue (key, false)) << key;
}

// Each toggle shows its stored value and a click stores the other one; the
// "General" toggles are on disk at once, the others once the file saves
// (after its own delay, or when it is closed).
TEST_F (ProgramOptionsTest, EveryToggleShowsAndStoresItsKey)
{
    // savedAtOnce marks the toggles whose click must reach the disk without a separate save.
    struct Case
    {
        Page page;
        const char* toggle;
        const juce::String& key;
        bool savedAtOnce;
    };
    const Case cases[] = {
        { generalPage, "openLastProject", SettingsKeys::OpenProjectOnStartup, true },
        { generalPage, "resetAudioDevice", SettingsKeys::RestAudioOnProjectLoad, true },
        { generalPage, "forceSnapshotsBtn", SettingsKeys::forceSnapshots, true },
        { generalPage, "openPluginWindows", SettingsKeys::OpenPluginWindowWhenAddingPlugin, true },
        { generalPage, "pluginWindowsTotop", SettingsKeys::PluginWindowsOnTop, true },
        { messagesPage, "confirmPlugSnapUpdate", SettingsKeys::PluginSnapshotConfirm, false },
        { messagesPage, "confirmPluginReplacement", SettingsKeys::PluginReplacementConfirm, false },
        { messagesPage, "promtSaveCheck", SettingsKeys::ShowSaveDialogOnClose, false },
        { messagesPage, "showToolTips", SettingsKeys::EnableToolTips, false },
        { autoSavePage, "autoSaveButton", SettingsKeys::autoSaveEnable, false },
    };

    // Both starting values are tried, because a toggle that ignored its key would still look right
    // whenever the stored value equals its default.
    for (const bool stored : { false, true })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.toggle) + (stored ? " stored on" : " stored off"));
            settings().clear();
            settings().setValue (c.key, stored);
            // Saving first puts the starting value on disk, so the later look at the file can only
            // find the other value if the click wrote it.
            ASSERT_TRUE (settings().save());

            open();
            auto& button = toggle (c.page, c.toggle);
            EXPECT_EQ (button.getToggleState(), stored);

            OptionsTestSupport::click (button);
            EXPECT_EQ (button.getToggleState(), ! stored);
            // The fallback is the old value, so a click that stored nothing fails here.
            EXPECT_EQ (settings().getBoolValue (c.key, stored), ! stored);
            if (c.savedAtOnce)
            {
                // Booleans are written as "1" and "0": starting from false, the click must leave
                // "1" in the file.
                EXPECT_EQ (valueOnDisk (c.key), stored ? "0" : "1");
            }

            // The second click checks the way back, so each round covers both directions from its
            // starting value.
            OptionsTestSupport::click (button);
            EXPECT_EQ (settings().getBoolValue (c.key, ! stored), stored);
            // Closes the window before the next round clears the settings under it.
            window.reset();
        }
    }

    // What a page stored is read back from the file at the next start.
    open();
    // The synchronous notification runs the page's handler within the call, so no message loop is
    // needed here.
    toggle (generalPage, "openLastProject").setToggleState (true, juce::sendNotificationSync);
    toggle (messagesPage, "showToolTips").setToggleState (false, juce::sendNotificationSync);
    window.reset();
    // The tool tip toggle does not save at once, so closing has to write its value; reopening then
    // reads from the file and not from memory.
    ASSERT_TRUE (ProgramSettings::close());
    ProgramSettings::open();
    // Both fallbacks are the opposite of what was stored, so a lost key cannot pass.
    EXPECT_TRUE (settings().getBoolValue (SettingsKeys::OpenProjectOnStartup, false));
    EXPECT_FALSE (settings().getBoolValue (SettingsKeys::EnableToolTips, true));
}

TEST_F (ProgramOptionsTest, GlobalSnapshotRadiosShowTheStoredChoiceAndStoreTheClickedOne)
{
    struct Shown
    {
        const char* stored; // nullptr: absent
        const char* radioOn; // nullptr: none
    };
    // An absent key falls back to "UnFiltered", but an unknown value lights no radio at all. The
    // match is case-sensitive, as "chain" shows.
    const Shown shown[] = {
        { nullptr, "filterUnFiltered" }, { "UnFiltered", "filterUnFiltered" }, { "Filtered", "filterFiltered" },
        { "Chain", "filterChain" },      { "Sometimes", nullptr },            { "chain", nullptr },
    };
    for (const auto& s : shown)
    {
        SCOPED_TRACE (s.stored != nullptr ? s.stored : "absent");
        settings().clear();
        if (s.stored != nullptr)
            settings().setValue (SettingsKeys::defaultGsFilterState, s.stored);
        open();
        for (const auto* radio : { "filterUnFiltered", "filterFiltered", "filterChain" })
            EXPECT_EQ (toggle (globalSnapshotsPage, radio).getToggleState(),
                       s.radioOn != nullptr && juce::String (s.radioOn) == radio)
                << radio;
        EXPECT_EQ (toggle (globalSnapshotsPage, "filterUnFiltered").getRadioGroupId(), 1);
    }

    struct Click
    {
        const char* radio;
        const juce::String& key;
        juce::var value;
    };
    // The order matters: "isoButton" is on by default, so "bypassButton" is clicked first and the
    // click on "isoButton" is then a real change.
    const Click clicks[] = {
        { "filterChain", SettingsKeys::defaultGsFilterState, "Chain" },
        { "filterFiltered", SettingsKeys::defaultGsFilterState, "Filtered" },
        { "filterUnFiltered", SettingsKeys::defaultGsFilterState, "UnFiltered" },
        { "bypassButton", SettingsKeys::gsDoBypassWhenNoData, true },
        { "isoButton", SettingsKeys::gsDoBypassWhenNoData, false },
    };
    settings().clear();
    // Starting from an unknown value leaves all three filter radios off, so the first click cannot
    // meet one that is already on.
    settings().setValue (SettingsKeys::defaultGsFilterState, "Sometimes");
    open();
    for (const auto& c : clicks)
    {
        SCOPED_TRACE (c.radio);
        auto& radio = toggle (globalSnapshotsPage, c.radio);
        OptionsTestSupport::click (radio);
        EXPECT_TRUE (radio.getToggleState());
        // Compared as text, so the booleans are expected as "1" and "0".
        EXPECT_EQ (settings().getValue (c.key), c.value.toString());
    }
    // The bypass pair has group 2 and the filter radios group 1, so choosing in one group does not
    // clear the other. The last click, on "isoButton", has turned this one off.
    EXPECT_EQ (toggle (globalSnapshotsPage, "bypassButton").getRadioGroupId(), 2);
    EXPECT_FALSE (toggle (globalSnapshotsPage, "bypassButton").getToggleState());

    // A stored bypass shows "Be bypassed".
    window.reset();
    settings().setValue (SettingsKeys::gsDoBypassWhenNoData, true);
    open();
    EXPECT_TRUE (toggle (globalSnapshotsPage, "bypassButton").getToggleState());
    EXPECT_FALSE (toggle (globalSnapshotsPage, "isoButton").getToggleState());
}

// The tap count goes from the slider to the tap tempo.  0, which the
// slider allows, still averages one tap instead of dividing by zero.
TEST_F (ProgramOptionsTest, TheTapCountSliderSetsHowManyTapsTheTempoAverages)
{
    // Stored before the window opens and different from the default of 4, so the slider must have
    // read it.
    settings().setValue (SettingsKeys::MaxTapCount, 9);
    open();
    auto& taps = slider (generalPage, "new slider");
    EXPECT_EQ (taps.getValue(), 9.0);
    EXPECT_EQ (taps.getMinimum(), 0.0);
    EXPECT_EQ (taps.getMaximum(), 100.0);
    EXPECT_EQ (taps.getSliderStyle(), juce::Slider::IncDecButtons);
    EXPECT_EQ (taps.getTextBoxPosition(), juce::Slider::TextBoxLeft);
    EXPECT_TRUE (taps.isTextBoxEditable());

    struct Case
    {
        double count;
        double tempo; // after taps 500, 600 and 750 ms apart: 120, 100 and 80 BPM
    };
    // The tempos of the last taps are averaged, not the gaps between them: a count of 2 gives (100
    // + 80) / 2 = 90, 3 gives (120 + 100 + 80) / 3 = 100, and 1 gives 80. A count of 0 gives the
    // same as 1.
    for (const Case c : { Case { 2.0, 90.0 }, Case { 3.0, 100.0 }, Case { 0.0, 80.0 }, Case { 1.0, 80.0 } })
    {
        SCOPED_TRACE (c.count);
        taps.setValue (c.count, juce::sendNotificationSync);
        EXPECT_EQ (settings().getIntValue (SettingsKeys::MaxTapCount, -1), (int) c.count);

        // A new player for each count, made after the slider has stored it, so no taps of the
        // previous round enter the average.
        GraphProcessor player;
        // Four taps make three gaps: 500, 600 and 750 ms.
        for (const double time : { 1000.0, 1500.0, 2100.0, 2850.0 })
            player.tapTempoAt (time);
        EXPECT_TRUE (std::isfinite (player.getTempo()));
        EXPECT_NEAR (player.getTempo(), c.tempo, 1.0e-9);
    }
}

// Auto-save: the toggle switches it on and off at once, the sliders store
// whole numbers and, only while it is on, restart it with the new values.
TEST_F (ProgramOptionsTest, AutoSaveRestartsWithTheNewIntervalAndCopyCount)
{
    auto& project = rig.dataModule->getProject();
    auto& autoSave = project.getAutoSave();
    // The steps below rely on auto-save starting out off.
    ASSERT_FALSE (autoSave.isEnabled());

    open();
    auto& enable = toggle (autoSavePage, "autoSaveButton");
    auto& interval = slider (autoSavePage, "sliderInterval");
    auto& copies = slider (autoSavePage, "sliderCopyCount");
    EXPECT_EQ (interval.getRange(), juce::Range<double> (1.0, 60.0));
    EXPECT_EQ (copies.getRange(), juce::Range<double> (1.0, 10.0));

    // Off: the value is stored, nothing starts.
    interval.setValue (7.0, juce::sendNotificationSync);
    EXPECT_EQ (settings().getIntValue (SettingsKeys::autoSaveInterval, 0), 7);
    // An interval of 0 means that the timer is not running.
    EXPECT_EQ (autoSave.getTickIntervalMs(), 0);

    OptionsTestSupport::click (enable);
    EXPECT_TRUE (settings().getBoolValue (SettingsKeys::autoSaveEnable, false));
    EXPECT_TRUE (autoSave.isEnabled());
    // The setting is in minutes and the timer in milliseconds: 7 * 60000 = 420000. The 7 stored
    // while it was off takes effect now.
    EXPECT_EQ (autoSave.getTickIntervalMs(), 7 * 60000);

    interval.setValue (2.0, juce::sendNotificationSync);
    // The running timer takes the new interval at once, without switching the toggle off and on.
    EXPECT_EQ (autoSave.getTickIntervalMs(), 2 * 60000);
    EXPECT_EQ (settings().getIntValue (SettingsKeys::autoSaveInterval, 0), 2);

    // The text box limits a typed value to the range.
    OptionsTestSupport::typeInto (interval, "90");
    // 90 lies above the maximum, so 60 is both stored and handed to the timer.
    EXPECT_EQ (settings().getIntValue (SettingsKeys::autoSaveInterval, 0), 60);
    EXPECT_EQ (autoSave.getTickIntervalMs(), 60 * 60000);

    // One copy: a titled, changed project keeps only its newest backup.
    copies.setValue (1.0, juce::sendNotificationSync);
    EXPECT_EQ (settings().getIntValue (SettingsKeys::autoSaveCount, 0), 1);
    const auto show = rig.appData.getHome().getChildFile ("Show.rack2");
    // The reply must be set before the save, which takes the file for the still untitled project
    // from it.
    rig.prompts.replyFile (show);
    ASSERT_TRUE (project.saveProject());
    juce::StringArray names;
    for (int i = 0; i < 2; ++i)
    {
        // The project is marked as changed before each tick, so that both ticks have something to
        // back up. The timer callback is called directly, as the real one would take an hour.
        project.setChanged (true);
        autoSave.timerCallback();
    }
    for (const auto& [number, file] : AutoSave::findBackups (show))
        names.add (file.getFileName());
    // The two ticks number their backups 1 and 2, and with a copy count of 1 the older is removed.
    // The numbering goes on and does not start again at 1.
    EXPECT_EQ (names, juce::StringArray ({ "Show_Backup_2.rack2" }));

    OptionsTestSupport::click (enable);
    EXPECT_FALSE (autoSave.isEnabled());
    EXPECT_EQ (autoSave.getTickIntervalMs(), 0);
    // The fallback is true, so switching off must have stored false and not merely dropped the
    // key.
    EXPECT_FALSE (settings().getBoolValue (SettingsKeys::autoSaveEnable, true));

    // Whole numbers, read back after a restart.
    window.reset();
    // Closing writes the file and reopening reads it, so the values below come from disk.
    ASSERT_TRUE (ProgramSettings::close());
    ProgramSettings::open();
    EXPECT_EQ (settings().getIntValue (SettingsKeys::autoSaveInterval, 0), 60);
    EXPECT_EQ (settings().getIntValue (SettingsKeys::autoSaveCount, 0), 1);
    // A new window must show the reloaded numbers, which differ from the default of 3 on both
    // sliders.
    open();
    EXPECT_EQ (slider (autoSavePage, "sliderInterval").getValue(), 60.0);
    EXPECT_EQ (slider (autoSavePage, "sliderCopyCount").getValue(), 1.0);
}
