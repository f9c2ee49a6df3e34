// The status bar: the load measure with its hysteresis, overruns and the
// baseline after a device restart, driven through the device figures; the
// buffer size and rate of a real JACK device; tempo, cues and the project
// menu.
#include "ui/shell/topbar/StatusBar.h"
#include "ui/shell/topbar/DSPlogComp.h"
#include "cues/actions/CommentCue.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/player/GraphProcessor.h"
#include "engine/support/FakeAudioDevice.h"
#include "engine/support/JackDummyServer.h"
#include "library/project/VrProject.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "look/ColourPalette.h"
#include "ui/commands/CommandManager.h"
#include "ui/shell/ShellModelRig.h"
#include <gtest/gtest.h>
#include <stdexcept>

namespace
{
/** Figures that the test sets. */
struct FakeLoad : DeviceLoadSource
{
    // A fraction, not a percentage: 0.5 shows as 50.0%. It may go above 1, which the bar has to
    // cap.
    double load = 0.0;
    // A running total, so the bar has to work out from two ticks how many overruns are new.
    int xruns = 0;
    juce::AudioIODevice* device = nullptr;

    double getCpuUsage() override { return load; }
    int getXRunCount() override { return xruns; }
    juce::AudioIODevice* getOpenDevice() override { return device; }
};

// The thumb keeps this colour until a first warning has come and gone; after that a load without a
// warning shows normalThumb.
const juce::Colour constructionThumb { 0xff4e74b5 };
const juce::Colour normalThumb { 0xffb6f075 };
const juce::Colour warningThumb { 0xffff097a };

// Each test calls makeBar itself instead of relying on a SetUp, because the overrun setting
// differs between tests and is stored before the bar is built.
class StatusBarTest : public ::testing::Test
{
protected:
    /** A status bar on the fake figures, its timer stopped: the test ticks. */
    void makeBar (bool showOverruns)
    {
        ProgramSettings::get().setValue (SettingsKeys::ShowDSPoverruns, showOverruns);
        bar = std::make_unique<StatusBar> (*rig.dataModule);
        // With the timer running, a tick could come in while a test runs the message loop and add
        // a history value the test did not ask for.
        bar->stopTimer();
        bar->setDeviceLoadSource (&figures);
        bar->setSize (1000, 30);
    }

    // Looks at direct children only and passes over one that has the name but another type. It
    // throws instead of returning null, so callers can use the reference without a check.
    template <typename Type>
    Type& child (const juce::String& name)
    {
        for (auto* c : bar->getChildren())
            if (c->getName() == name)
                if (auto* typed = dynamic_cast<Type*> (c))
                    return *typed;
        throw std::runtime_error ("no child " + name.toStdString());
    }

    juce::String dspText() { return child<juce::Label> ("labelDSP").getText(); }
    juce::Slider& dspBar() { return child<juce::Slider> ("new slider"); }
    juce::Colour thumb() { return dspBar().findColour (juce::Slider::thumbColourId); }
    // The write index names the slot that the next tick will fill, so the newest value lies one
    // before it. At index 0 the ring has wrapped and the newest value is in the last slot, 599.
    double newestValue()
    {
        const auto index = bar->getHistoryWriteIndex();
        return bar->getHistory()[(size_t) (index > 0 ? index - 1 : StatusBar::historySize - 1)];
    }

    // The bar goes first, while the command manager and the rig it was built on still exist.
    void TearDown() override
    {
        bar.reset();
        CommandManager::release();
    }

    // Members are destroyed in reverse order, so the bar, which was given a pointer to figures and
    // the rig's data module, has to stay last.
    ShellModelRig rig;
    FakeLoad figures;
    std::unique_ptr<StatusBar> bar;
};

TEST_F (StatusBarTest, TheWarningComesOnAboveNinetyPercentAndGoesOffOnlyBelowSeventyFive)
{
    makeBar (false);
    EXPECT_EQ (thumb(), constructionThumb);

    struct Step
    {
        double load;
        bool warning;
        juce::Colour thumb;
        const char* text;
    };
    // The rows run in order on one bar, and each starts from the warning state the row before has
    // left: 0.80 warns because 0.91 came first, while 0.85 does not because 0.7449 has cleared the
    // warning. The text rounds to one decimal, so 74.49 reads 74.5.
    const Step steps[] = {
        { 0.50, false, constructionThumb, "DSP:50.0%" },
        { 0.90, false, constructionThumb, "DSP:90.0%" }, // exactly 0.9: not above
        { 0.91, true, warningThumb, "DSP:91.0%" },
        { 0.80, true, warningThumb, "DSP:80.0%" }, // between the two: kept
        { 0.75, true, warningThumb, "DSP:75.0%" }, // exactly 0.75: not below
        { 0.7449, false, normalThumb, "DSP:74.5%" },
        { 0.85, false, normalThumb, "DSP:85.0%" }, // between the two: kept off
        { 0.96, true, warningThumb, "DSP:96.0%" },
        { 1.70, true, warningThumb, "DSP:100.0%" }, // a figure above 1 counts as 1
    };

    for (const auto& step : steps)
    {
        SCOPED_TRACE (step.load);
        figures.load = step.load;
        bar->timerCallback();
        EXPECT_EQ (bar->isWarningShown(), step.warning);
        EXPECT_EQ (thumb(), step.thumb);
        // Only the start is compared, because a second line about the device follows the
        // percentage.
        EXPECT_TRUE (dspText().startsWith (step.text)) << dspText();
        EXPECT_DOUBLE_EQ (newestValue(), juce::jmin (1.0, step.load));
        // The bar is stretched by 1.05 against the text and capped at 100: 0.50 gives 52.5, 0.91
        // gives 95.55, and 0.96 would give 100.8 and so stands at 100. The history keeps the
        // unstretched fraction.
        EXPECT_DOUBLE_EQ (dspBar().getValue(), juce::jmin (100.0, 105.0 * step.load)) << "0.96 fills the bar";
    }
}

TEST_F (StatusBarTest, ANewOverrunShowsAFullLoadAndARestartedDeviceCountsFromItsNewBaseline)
{
    makeBar (true);
    figures.load = 0.1;

    bar->timerCallback();
    EXPECT_FALSE (bar->isWarningShown());

    // Three overruns since the last look: a full load, whatever the figure.
    figures.xruns = 3;
    // The total went from 0 to 3, so the measure becomes 1.0 in place of 0.1. That is above 0.9
    // and turns the warning on like any high load.
    bar->timerCallback();
    EXPECT_TRUE (bar->isWarningShown());
    EXPECT_TRUE (dspText().startsWith ("DSP:100.0%")) << dspText();
    EXPECT_DOUBLE_EQ (newestValue(), 1.0);
    EXPECT_DOUBLE_EQ (dspBar().getValue(), 100.0);

    // No new one: the low load turns the warning off.
    bar->timerCallback();
    // The total is still 3, so nothing is new and the load of 0.1 counts again. It is below 0.75,
    // so a single tick clears the warning.
    EXPECT_FALSE (bar->isWarningShown());
    EXPECT_TRUE (dspText().startsWith ("DSP:10.0%")) << dspText();

    // The device restarts and counts from 0: that is the new baseline...
    figures.xruns = 0;
    // A total that falls from 3 to 0 must not count as an overrun; the measure stays at the load.
    bar->timerCallback();
    EXPECT_FALSE (bar->isWarningShown());
    EXPECT_DOUBLE_EQ (newestValue(), 0.1);

    // ...so its first overrun is shown at once, not after the old count.
    figures.xruns = 1;
    // One against the baseline of 0 is one new overrun. Against the old 3 it would go unseen until
    // the total passed 3.
    bar->timerCallback();
    EXPECT_TRUE (bar->isWarningShown());
    EXPECT_DOUBLE_EQ (newestValue(), 1.0);
}

TEST_F (StatusBarTest, WithoutTheSettingOverrunsAreNotLookedAt)
{
    makeBar (false);
    figures.load = 0.2;
    // With the setting on, a rise from 0 to 7 would be measured as 1.0; here the measure stays at
    // 0.2.
    figures.xruns = 7;
    bar->timerCallback();
    EXPECT_FALSE (bar->isWarningShown());
    EXPECT_DOUBLE_EQ (newestValue(), 0.2);
}

TEST_F (StatusBarTest, TheRingKeepsTheLastSixHundredValues)
{
    makeBar (false);
    // The first 600 ticks fill slots 0 to 599 and the last five go to slots 0 to 4, so the write
    // index ends at 605 - 600 = 5.
    for (int i = 0; i < StatusBar::historySize + 5; ++i)
    {
        figures.load = (i % 100) / 100.0;
        bar->timerCallback();
    }
    EXPECT_EQ (bar->getHistoryWriteIndex(), 5);
    EXPECT_DOUBLE_EQ (bar->getHistory()[4], 0.04) << "the 605th value overwrote slot 4";
    EXPECT_DOUBLE_EQ (bar->getHistory()[5], 0.05) << "slot 5 still holds the 6th value";
}

TEST_F (StatusBarTest, TheBufferAndRateComeFromTheDeviceAndTheLackOfOneIsTold)
{
    makeBar (false);
    EXPECT_EQ (dspText(), "DSP:0.0%\nNo audio device") << "told at once, before any measure";
    bar->timerCallback();
    EXPECT_EQ (dspText(), "DSP:0.0%\nNo audio device");

    FakeAudioDevice device (44100.0, 128, 2, 2);
    figures.device = &device;
    // Setting the pointer tells nobody, so the core's change message is sent by hand, and
    // synchronously, before the next tick.
    rig.dataModule->getAudioCore()->sendSynchronousChangeMessage();
    bar->timerCallback();
    // The rate is shown in kHz with one decimal: 44100 becomes 44.1.
    EXPECT_TRUE (dspText().endsWith ("\nBuffer:128 @ 44.1")) << dspText();

    // The device is a local and is destroyed before TearDown removes the bar, so the figures must
    // not keep pointing to it.
    figures.device = nullptr;
    rig.dataModule->getAudioCore()->sendSynchronousChangeMessage();
    // Checked before a tick: the change message alone has to bring the notice back.
    EXPECT_EQ (dspText(), "DSP:0.0%\nNo audio device");
    bar->timerCallback();
    EXPECT_EQ (dspText(), "DSP:0.0%\nNo audio device");
}

TEST_F (StatusBarTest, TheTempoFollowsThePlayerAndTypedTextThatIsNoTempoIsRefused)
{
    makeBar (false);
    auto& player = rig.dataModule->getAudioCore()->getGraphProcessor();
    auto& tempo = child<juce::Label> ("tempoLabel");

    player.setTempo (97.25);
    // The label is updated through the message loop and shows one decimal, so 97.25 reads 97.3.
    TestHelpers::runMessageLoopUntil ([&] { return tempo.getText() == "97.3"; });
    EXPECT_EQ (tempo.getText(), "97.3");

    for (const auto* typed : { "abc", "0", "-12" })
    {
        SCOPED_TRACE (typed);
        // The synchronous notification runs the label's listeners before setText returns, as if
        // the text had been typed.
        tempo.setText (typed, juce::sendNotificationSync);
        TestHelpers::runMessageLoopUntil ([&] { return tempo.getText() == "97.3"; });
        // Compared with 97.25, not 97.3: the rounded text must not get into the player when the
        // label is put back.
        EXPECT_DOUBLE_EQ (player.getTempo(), 97.25);
        EXPECT_EQ (tempo.getText(), "97.3");
    }

    tempo.setText ("140.5", juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ (player.getTempo(), 140.5);
}

TEST_F (StatusBarTest, TheCueLabelsShowTheLastFiredAndTheNextCueAndDimWithoutOne)
{
    makeBar (false);
    auto& active = child<juce::Label> ("labelActiveCue");
    auto& next = child<juce::Label> ("labelNextCue");
    EXPECT_EQ (next.getText(), "");
    EXPECT_FLOAT_EQ (next.getAlpha(), 0.4f) << "no armed list";
    EXPECT_FLOAT_EQ (active.getAlpha(), 0.4f);

    auto& cues = rig.dataModule->getCueListManager();
    auto* list = cues.addNewCueList();
    for (const auto* name : { "Intro", "Verse" })
    {
        auto* cue = new CommentCue();
        cue->setCueName (name);
        // Index -1 puts the cue at the end, which keeps Intro ahead of Verse. The list is handed
        // the cue, and the test does not delete it.
        list->insertCue (cue, -1, true);
    }
    // Nothing has been fired yet, so this fires Intro and leaves Verse as the next cue.
    ASSERT_TRUE (list->fireNextCue());
    cues.getListNotifier().sendSynchronousChangeMessage();

    // The number is read from the cue, so the test fixes the form of the text but not how cues are
    // numbered.
    EXPECT_EQ (active.getText(), list->getCurrentCue()->getCueNumber() + " Intro");
    EXPECT_EQ (next.getText(), list->getNextCue()->getCueNumber() + " Verse");
    EXPECT_FLOAT_EQ (active.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (next.getAlpha(), 1.0f);
}

TEST_F (StatusBarTest, ARightClickOnTheProjectNameOpensTheRecentProjectsAndAPlainClickNothing)
{
    makeBar (false);
    auto& project = rig.dataModule->getProject();
    auto& name = child<juce::Label> ("projectLabel");

    const auto folder = rig.appData.getHome().getChildFile ("Projects");
    ASSERT_TRUE (folder.createDirectory());
    // The order of saving decides the order of the menu: Newer, saved last, comes first and Older
    // second, which is why the reply below adds 1 to the first id.
    for (const auto* file : { "Older.rack2", "Newer.rack2" })
        ASSERT_TRUE (project.doSaveProject (folder.getChildFile (file), true, false).wasOk());
    // The menu has to be the one question asked below; a project still marked as changed could
    // bring up another.
    project.setChanged (false);

    // A plain click asks nothing (an unscripted question fails the test).
    bar->mouseDown (UiTestSupport::mouseEventAt (name, { 5.0f, 5.0f }));
    EXPECT_TRUE (rig.prompts.getAsked().empty());

    // The second recent project, from the menu of a right click.
    rig.prompts.replyMenu (StatusBar::firstRecentProjectId + 1);
    // The reply is scripted before the click because the menu is answered while mouseDown runs:
    // the question and the new file are checked straight after it.
    bar->mouseDown (UiTestSupport::mouseEventAt (name, { 5.0f, 5.0f },
                                                juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier)));
    ASSERT_EQ (rig.prompts.getAsked().size(), 1u);
    EXPECT_TRUE (rig.prompts.getAsked()[0].buttons.contains ("Older"));
    EXPECT_TRUE (rig.prompts.getAsked()[0].buttons.contains ("Newer"));

    EXPECT_EQ (project.getCurrentFile(), folder.getChildFile ("Older.rack2"));
    TestHelpers::runMessageLoopUntil ([&] { return name.getText() == "Older"; });
    EXPECT_EQ (name.getText(), "Older");
}

TEST_F (StatusBarTest, AClickOnTheLoadOpensTheHistoryGraphWhichOutlivesTheStatusBarSafely)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "no display";

    makeBar (false);
    figures.load = 0.5;
    // One tick for each slot, so the whole ring holds 0.5 and no column of the graph is left at
    // its initial value.
    for (int i = 0; i < StatusBar::historySize; ++i)
        bar->timerCallback();

    // The load display lets clicks through to the status bar.
    bar->addToDesktop (0);
    bar->setVisible (true);
    auto& load = child<juce::Label> ("labelDSP");
    // The hit test at the middle of the label has to return the bar itself, or a real click would
    // never reach its mouseDown.
    EXPECT_EQ (bar->getComponentAt (load.getBounds().getCentre()), bar.get());
    bar->mouseDown (UiTestSupport::mouseEventAt (*bar, load.getBounds().getCentre().toFloat()));

    DSPlogComp* graph = nullptr;
    // The call-out box is a desktop component of its own and not a child of the bar, so the search
    // goes through the desktop and looks for the graph inside each box. It is repeated while
    // messages run, until the box has opened.
    TestHelpers::runMessageLoopUntil ([&] {
        for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
            if (auto* box = dynamic_cast<juce::CallOutBox*> (juce::Desktop::getInstance().getComponent (i)))
                for (auto* c : box->getChildren())
                    if (auto* found = dynamic_cast<DSPlogComp*> (c))
                        graph = found;
        return graph != nullptr;
    });
    ASSERT_NE (graph, nullptr);
    EXPECT_EQ (graph->getWidth(), 600);

    // Half load everywhere: green below the middle, not above it.
    const juce::Colour loadGreen (0xffa3e963);
    auto image = graph->createComponentSnapshot (graph->getLocalBounds());
    // Y grows downwards, so 100 lies in the lower part that half a load fills and 30 in the upper
    // part that stays free.
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 300, 100, loadGreen));
    EXPECT_FALSE (UiTestSupport::pixelIs (image, 300, 30, loadGreen));

    // The status bar goes first (the root component closes): the graph
    // still paints, without the load.
    bar.reset();
    image = graph->createComponentSnapshot (graph->getLocalBounds());
    EXPECT_FALSE (UiTestSupport::pixelIs (image, 300, 100, loadGreen));
    // The call only posts a message, so the loop has to run for a moment to let the box close
    // before the test ends.
    graph->findParentComponentOfClass<juce::CallOutBox>()->dismiss();
    TestHelpers::runMessageLoopFor (50);
}

TEST (StatusBarJack, UnderARunningJackDeviceItShowsTheDevicesBufferSizeAndRate)
{
    JackDummyServer server;
    ASSERT_TRUE (server.start (44100, 128)) << server.getError();
    {
        // The inner scope destroys the bar and the rig before the server is stopped.
        ShellModelRig rig;
        rig.player->audioDeviceStopped(); // the server plays it from here on
        auto& core = *rig.core;
        StatusBar bar (*rig.dataModule);
        bar.stopTimer();

        ASSERT_NE (server.openDevice (core, 2, 2), nullptr) << server.getError();

        // The device's change message reaches the bar; the next tick shows it.
        juce::String text;
        // The condition ticks the bar itself, since its timer is stopped, and gets up to 10000 ms
        // for the device's message to arrive.
        TestHelpers::runMessageLoopUntil (
            [&] {
                bar.timerCallback();
                for (auto* c : bar.getChildren())
                    if (c->getName() == "labelDSP")
                        text = dynamic_cast<juce::Label*> (c)->getText();
                return text.endsWith ("\nBuffer:128 @ 44.1");
            },
            10000);
        EXPECT_TRUE (text.endsWith ("\nBuffer:128 @ 44.1")) << text;
        EXPECT_TRUE (text.startsWith ("DSP:")) << text;
        // Cuts out the number between "DSP:" and the percent sign. The load of a real device is
        // not known beforehand, so only its range is checked.
        const auto percent = text.fromFirstOccurrenceOf ("DSP:", false, false).upToFirstOccurrenceOf ("%", false, false);
        EXPECT_GE (percent.getDoubleValue(), 0.0);
        EXPECT_LE (percent.getDoubleValue(), 100.0);

        core.closeAudioDevice();
    }
    server.stop();
}
} // namespace
