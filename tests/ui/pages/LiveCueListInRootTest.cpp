// The cue list views in a running root component: a workspace brings back
// the cue list windows and the live page's list, and on a real audio server
// (a JACK dummy server started by the test) "Go Next" on the live page is
// heard and "Stop All" silences it.
#include "engine/support/JackDummyServer.h"
#include "engine/support/JackTestClient.h"
#include "cues/audio/AudioCue.h"
#include "cues/audio/AudioCueEngine.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "cues/list/CueGroup.h"
#include "cues/actions/CommentCue.h"
#include "engine/AudioCore.h"
#include "engine/routing/Router.h"
#include "ui/cues/CueListComponent.h"
#include "ui/cues/CueListStatusBar.h"
#include "ui/cues/CueListWindowManager.h"
#include "ui/pages/LiveCueList.h"
#include "ui/commands/CommandIDs.h"
#include "ui/shell/workspaces/WorkspaceManager.h"
#include "ui/shell/UiComponentRig.h"
#include "ui/shell/VelarionProcess.h"

namespace
{
class LiveCueListInRoot : public UiComponentTestBase
{
protected:
    CueListManager& lists() { return dataModule->getCueListManager(); }
    CueListWindowManager& windows() { return ui->getCueListWindowManager(); }
    LiveCueList& page() { return ui->getLiveCueListPage(); }
};
} // namespace

TEST_F (LiveCueListInRoot, AWorkspaceBringsBackTheWindowsAndTheLiveList)
{
    auto* a = lists().addNewCueList();
    auto* b = lists().addNewCueList();
    windows().showCueListWindow (a);
    windows().findWindow (a)->setBounds (100, 120, 640, 700);
    ui->setViewMode (2);
    page().showCueList (b);
    ASSERT_TRUE (invoke (CommandIDs::addNewWorkspace));

    // Moved on: a's window closed, b's open, the page shows a.
    windows().findWindow (a)->closeButtonPressed();
    windows().showCueListWindow (b);
    page().showCueList (a);

    ui->getWorkspaceManager().recallWorkspace (0);
    auto* window = windows().findWindow (a);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getBounds(), juce::Rectangle<int> (100, 120, 640, 700));
    EXPECT_EQ (window->getName(), "Cue List 1");
    EXPECT_EQ (windows().findWindow (b), nullptr);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return page().cueUi.getCueList() == b; }));
    EXPECT_EQ (windows().selectedLiveListId, (int) b->getCueUid());
}

// The program closes with a list's settings open: the root component and the
// model go first, the call-out box only afterwards, and its panel touches
// nothing of the model then.
TEST_F (LiveCueListInRoot, SettingsLeftOpenAtShutDownTouchNothingAfterTheModelWent)
{
    const XWindows::KeyboardLock keyboard; // a call-out box closes itself when another program takes the focus
    auto* list = lists().addNewCueList();
    ui->setViewMode (2);
    page().showCueList (list);
    auto& bar = page().cueUi.getStatusBar();
    bar.settingsButton.triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return bar.getSettingsCallOut() != nullptr; }));
    juce::Component::SafePointer<juce::CallOutBox> box (bar.getSettingsCallOut());

    TearDown(); // the root component holds the last reference to the model
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return box == nullptr; }));
}

//==============================================================================
namespace
{
constexpr int liveCueListInRootSampleRate = 48000;
constexpr int liveCueListInRootBlockSize = 256;
constexpr float level = 0.25f;

class LiveCueListJack : public LiveCueListInRoot
{
protected:
    void SetUp() override
    {
        LiveCueListInRoot::SetUp();
        if (IsSkipped())
            return;
        ASSERT_TRUE (server.start (liveCueListInRootSampleRate, liveCueListInRootBlockSize)) << server.getError();
        ASSERT_NE (server.openDevice (*dataModule->getAudioCore(), 2, 2), nullptr) << server.getError();
    }

    void TearDown() override
    {
        client.close();
        if (dataModule != nullptr)
            if (auto* core = dataModule->getAudioCore())
                core->closeAudioDevice(); // before its server goes
        LiveCueListInRoot::TearDown();
        server.stop();
        audioFolder.deleteRecursively();
    }

    /** Eight seconds of a steady level on two channels. */
    juce::File writeSteadyFile()
    {
        audioFolder.createDirectory();
        const auto file = audioFolder.getChildFile ("steady.wav");
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (
            wav.createWriterFor (new juce::FileOutputStream (file), liveCueListInRootSampleRate, 2, 32, {}, 0));
        if (writer == nullptr)
            return {};
        juce::AudioBuffer<float> buffer (2, liveCueListInRootSampleRate * 8);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, buffer.getNumSamples());
        writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
        return file;
    }

    /** Records a few blocks of output 0; the last sample, or NaN when no
        recording came. */
    float lastSampleHeard()
    {
        client.startRecording (liveCueListInRootBlockSize * 4);
        if (! TestHelpers::runMessageLoopUntil ([this] { return client.isRecordingDone(); }, 2000))
            return std::numeric_limits<float>::quiet_NaN();
        return client.getRecording (0)[(size_t) client.getNumRecorded() - 1];
    }

    bool silent()
    {
        client.startRecording (liveCueListInRootBlockSize * 8);
        if (! TestHelpers::runMessageLoopUntil ([this] { return client.isRecordingDone(); }, 2000))
            return false;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < client.getNumRecorded(); ++i)
                if (client.getRecording (c)[(size_t) i] != 0.0f)
                    return false;
        return true;
    }

    juce::File audioFolder { juce::File::createTempFile ("livecuelist") };
    JackDummyServer server;
    JackTestClient client;
};
} // namespace

TEST_F (LiveCueListJack, GoNextIsHeardAndStopAllSilencesIt)
{
    const auto file = writeSteadyFile();
    ASSERT_TRUE (file.existsAsFile());
    auto& router = dataModule->getAudioCore()->getRouter();
    for (int c = 0; c < 2; ++c)
        ASSERT_TRUE (router.addConnection (AudioCueEngine::processorIdOfEngine, Router::hardwareOutputNodeId, c, c, 0));
    ASSERT_TRUE (client.open()) << client.getError();
    ASSERT_TRUE (client.connectTo()) << client.getError();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return silent(); }, 5000)) << "nothing plays before the cue";

    auto* list = lists().addNewCueList();
    auto* cue = new AudioCue();
    cue->setAudioFileName (file.getFullPathName());
    list->insertCue (cue, -1, false);

    ui->setViewMode (2);
    page().showCueList (list);
    auto& bar = page().cueUi.getStatusBar();

    bar.goButton.triggerClick();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return lastSampleHeard() == level; }, 10000))
        << "the fired cue is not heard";
    EXPECT_EQ (list->getCurrentCue(), cue);

    // "Stop All" runs the application command; it is enabled with it.
    CommandManager::get().commandStatusChanged();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return bar.stopAllButton.isEnabled(); }));
    bar.stopAllButton.triggerClick();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return silent(); }, 10000)) << "still playing";
}

// A musician makes a list elsewhere (the cue list panel), fires it, then
// opens the live page: the page shows the list Go steps, not an empty
// selector; opened again after its list went, it shows another.
TEST_F (LiveCueListInRoot, OpenedWithoutAListThePageShowsTheArmedListOrTheFirst)
{
    window->setVisible (true);
    auto* first = lists().addNewCueList();
    auto* group = new CueGroup();
    first->insertCue (group, -1, true);
    group->insertCue (new CommentCue(), -1, true);
    auto* second = lists().addNewCueList();
    lists().setArmedList (second, true);
    EXPECT_TRUE (second->fireNextCue());
    TestHelpers::runMessageLoopFor (100); // the managers' change messages

    const auto shows = [this] (CueList* list) {
        return TestHelpers::runMessageLoopUntil ([&] {
            return page().cueUi.getCueList() == list && page().cueUi.isVisible()
                   && page().comboList.getSelectedId() == (int) list->getCueUid()
                   && page().comboList.getText() == list->getDisplayName()
                   && windows().selectedLiveListId == (int) list->getCueUid();
        });
    };

    ASSERT_FALSE (page().isShowing());
    EXPECT_EQ (page().cueUi.getCueList(), nullptr) << "off screen the page stays as it was";
    ui->setViewMode (2);
    EXPECT_TRUE (shows (second)) << "the armed list";
    EXPECT_EQ (page().comboList.getNumItems(), 2);

    // Its list deleted while the page is on screen: the first list now.
    lists().removeCueList (lists().indexOfCueList (second), false);
    EXPECT_TRUE (shows (first));

    // With no armed list, the first offered; a page left empty off screen
    // takes it when it comes back.
    ui->setViewMode (1);
    lists().setArmedList (first, false);
    page().showCueList (nullptr);
    ui->setViewMode (2);
    EXPECT_TRUE (shows (first));
}
