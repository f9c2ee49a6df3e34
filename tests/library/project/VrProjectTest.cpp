// The project end to end in the data module's own engine with hosted test
// plug-ins: a whole rig saved, closed and loaded again (node by node and by
// its sound), children kept for parts that do not write themselves yet, and
// the faults of saving, closing, renaming and the changed flag.
#include "cues/actions/PluginSnapshotCue.h"
#include "engine/hosting/KnownPluginsFile.h"
#include "engine/hosting/PluginFormatList.h"
#include "engine/hosting/PluginSnapshotList.h"
#include "engine/ids/ControllableIds.h"
#include "engine/ProcessorAddRemoveListener.h"
#include "library/project/ProjectTestRig.h"
#include "support/ScriptedPrompts.h"
#include "library/project/AutoSave.h"
#include <gtest/gtest.h>
#include <fcntl.h>
#include <future>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
class VrProjectTest : public ProjectRigTest
{
protected:
    /** Saves the rig as a titled project through "Save Project". */
    juce::File saveAs (const juce::String& name)
    {
        const auto file = folder.getChildFile (name + ".rack2");
        if (! project->getCurrentFile().existsAsFile())
            prompts.replyFile (file);
        EXPECT_TRUE (project->saveProject());
        return file;
    }

    juce::StringArray childTypes (const juce::ValueTree& tree)
    {
        juce::StringArray types;
        for (const auto& child : tree)
            types.add (child.getType().toString());
        return types;
    }

};

/** An audio device that offers 256 and 512 samples.  One that ignores the
    size accepts any and keeps running at 256, as a device whose server sets
    the size does. */
struct SizedDevice : juce::AudioIODevice
{
    explicit SizedDevice (bool ignoresSize) : juce::AudioIODevice ("Sized", "Sized"), ignores (ignoresSize) {}

    juce::StringArray getOutputChannelNames() override { return { "out1", "out2" }; }
    juce::StringArray getInputChannelNames() override { return { "in1", "in2" }; }
    juce::Array<double> getAvailableSampleRates() override { return { 48000.0 }; }
    juce::Array<int> getAvailableBufferSizes() override { return { 256, 512 }; }
    int getDefaultBufferSize() override { return 256; }
    juce::String open (const juce::BigInteger&, const juce::BigInteger&, double, int size) override
    {
        current = ignores ? 256 : size;
        opened = true;
        return {};
    }
    void close() override { opened = false; }
    bool isOpen() override { return opened; }
    void start (juce::AudioIODeviceCallback* callback) override
    {
        if (callback != nullptr)
            callback->audioDeviceAboutToStart (this);
        running = callback;
    }
    void stop() override
    {
        if (auto* callback = std::exchange (running, nullptr))
            callback->audioDeviceStopped();
    }
    bool isPlaying() override { return running != nullptr; }
    juce::String getLastError() override { return {}; }
    int getCurrentBufferSizeSamples() override { return current; }
    double getCurrentSampleRate() override { return 48000.0; }
    int getCurrentBitDepth() override { return 32; }
    juce::BigInteger getActiveOutputChannels() const override { return 3; }
    juce::BigInteger getActiveInputChannels() const override { return 3; }
    int getOutputLatencyInSamples() override { return 0; }
    int getInputLatencyInSamples() override { return 0; }

    const bool ignores;
    int current = 256;
    bool opened = false;
    juce::AudioIODeviceCallback* running = nullptr;
};

struct SizedDeviceType : juce::AudioIODeviceType
{
    explicit SizedDeviceType (bool ignoresSize) : juce::AudioIODeviceType ("Sized"), ignores (ignoresSize) {}
    void scanForDevices() override {}
    juce::StringArray getDeviceNames (bool) const override { return { "Sized" }; }
    int getDefaultDeviceIndex (bool) const override { return 0; }
    int getIndexOfDevice (juce::AudioIODevice* device, bool) const override { return device != nullptr ? 0 : -1; }
    bool hasSeparateInputsAndOutputs() const override { return false; }
    juce::AudioIODevice* createDevice (const juce::String&, const juce::String&) override { return new SizedDevice (ignores); }

    const bool ignores;
};

/** Checks the auto-save's paused flag whenever a processor joins. */
struct PauseWatcher : ProcessorAddRemoveListener
{
    explicit PauseWatcher (VrProject& p) : project (p) {}
    void processorAdded (VrProcessorBase*) override
    {
        ++added;
        allPaused = allPaused && project.getAutoSave().isPaused();
    }
    void processorRemoved (VrProcessorBase*) override {}
    void processorAddedByUser (VrProcessorBase*) override {}

    VrProject& project;
    int added = 0;
    bool allPaused = true;
};
} // namespace

TEST_F (VrProjectTest, AWholeRigComesBackNodeByNodeAndSoundsTheSame)
{
    rig->buildFullRig();
    if (HasFatalFailure())
        return;

    const auto soundBefore = rig->renderSines();
    const auto before = rig->rigTree();

    // The file's frame: root properties and the children in their order,
    // only the stand-alone plug-ins under "Plugins".
    EXPECT_EQ (childTypes (before),
               juce::StringArray ({ "AudioMidiHardware", "projectSettings", "Plugins", "Chains", "WindowManager",
                                    "Workspaces", "TempoAndSync", "GlobalSnapshots", "GlobalSnapshot", "CueLists",
                                    "HardwareControllers", "WireView", "uiComp" }));
    EXPECT_EQ (before.getNumProperties(), 4);
    const auto controllerPart = before.getChild (10);
    EXPECT_EQ (childTypes (controllerPart), juce::StringArray ({ "HardwareControllers", "HardwareCtrlMaps" }));
    EXPECT_EQ (controllerPart.getChild (1).getNumChildren(), 2) << "the default map and the second";
    EXPECT_TRUE (controllerPart.hasProperty (ControllableIds::ActiveMap));
    EXPECT_EQ ((int) before[ProjectIds::ProjectFileVersion], 1);
    EXPECT_EQ (before[ProjectIds::appVersion].toString(), "2.3.0");
    EXPECT_FALSE ((bool) before[ProjectIds::isTemplate]);
    EXPECT_EQ (before.getChildWithName (ProjectIds::Plugins).getNumChildren(), 2);
    EXPECT_EQ ((int) before.getChildWithName (ProjectIds::projectSettings)[ProjectIds::BufferSize], 512)
        << "no audio device is open";

    ASSERT_TRUE (project->hasChanged());
    const auto file = saveAs ("Show");
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_FALSE (project->hasChanged());
    EXPECT_EQ (project->getCurrentFile(), file);
    EXPECT_EQ (project->getProjectName(), "Show");
    EXPECT_EQ (project->getRecentProjectFile (0), file);

    // Closed: nothing of the rig is left, and nothing sounds.
    project->newProject();
    EXPECT_EQ (project->getCurrentFile(), juce::File());
    EXPECT_EQ (project->getProjectName(), "No Project");
    EXPECT_EQ (rig->numLoadedPlugins(), 0);
    EXPECT_EQ (rig->numChains(), 0);
    EXPECT_EQ (rig->snapshots->getNumSnapshots(), 0);
    EXPECT_EQ (rig->dataModule->getCueListManager().getNumCueLists(), 0);
    EXPECT_TRUE (rig->dataModule->getCueListManager().isTickRunning());
    EXPECT_FALSE (project->getAutoSave().isPaused());
    for (auto sample : rig->renderSines())
        ASSERT_EQ (sample, 0.0f);

    PauseWatcher watcher (*project);
    rig->dataModule->addProcessorAddRemoveListener (&watcher);
    ASSERT_TRUE (project->closeProject (false, file, false));
    rig->dataModule->removeProcessorAddRemoveListener (&watcher);

    EXPECT_GE (watcher.added, 4);
    EXPECT_TRUE (watcher.allPaused) << "auto-save ran while the rig was half built";
    EXPECT_FALSE (project->getAutoSave().isPaused());
    EXPECT_EQ (project->getCurrentFile(), file);
    EXPECT_FALSE (project->hasChanged());
    EXPECT_EQ (project->getChangesToAbsorb(), VrProject::changesAbsorbedAfterCloseOrLoad);
    EXPECT_EQ (project->getDescription(), "A rig for the tests");
    EXPECT_TRUE (rig->dataModule->getProjectOptions().setBypassWhenEnabled);

    // The isolated plug-in got the stored state (its routing comes only
    // with the live state) and is isolated again.
    auto* isolated = rig->dataModule->getPluginManager().getLoadedPlugins()[1];
    ASSERT_NE (isolated, nullptr);
    EXPECT_TRUE (isolated->isIsolated());
    EXPECT_NEAR (ProjectTestRig::gainOf (isolated), 0.25f, 1.0e-6f);
    EXPECT_EQ (rig->snapshots->getActiveSnapshot(), nullptr);
    auto* activeMap = rig->dataModule->getControllerManager()->getActiveMap();
    ASSERT_NE (activeMap, nullptr);
    EXPECT_EQ (activeMap->getName(), "Second");

    const auto after = rig->rigTree();
    EXPECT_EQ (ProjectTestRig::firstDifference (before, after), juce::String());

    const auto soundAfter = rig->renderSines();
    ASSERT_EQ (soundAfter.size(), soundBefore.size());
    float loudest = 0.0f;
    for (size_t i = 0; i < soundBefore.size(); ++i)
    {
        ASSERT_NEAR (soundAfter[i], soundBefore[i], 1.0e-5f) << "sample " << i;
        loudest = juce::jmax (loudest, std::abs (soundBefore[i]));
    }
    EXPECT_GT (loudest, 0.1f);
}

TEST_F (VrProjectTest, ChildrenWithoutAWriterAreWrittenBackUnchanged)
{
    // A file from a program whose user interface stored its parts, and
    // without "projectSettings".
    auto stored = project->createProjectTree (false);
    stored.removeChild (stored.getChildWithName (ProjectIds::projectSettings), nullptr);

    juce::Array<juce::Identifier> kept { ProjectIds::WindowManager, ProjectIds::Workspaces, ProjectIds::WireView,
                                         ProjectIds::uiComp };
    for (const auto& type : kept)
    {
        auto child = stored.getChildWithName (type);
        child.setProperty ("Marker", type.toString() + " stored", nullptr);
        juce::ValueTree inner ("Item");
        inner.setProperty ("Bytes", juce::MemoryBlock ("\x01\x02\x03", 3), nullptr);
        inner.setProperty ("Big", (juce::int64) 1 << 40, nullptr);
        child.appendChild (inner, nullptr);
    }

    const auto file = folder.getChildFile ("Stored.rack2");
    juce::MemoryOutputStream stream;
    stored.writeToStream (stream);
    ASSERT_TRUE (file.replaceWithData (stream.getData(), stream.getDataSize()));

    auto& options = rig->dataModule->getProjectOptions();
    options.useSIPmode = true;
    project->getAutoSave().setNextNumber (7);

    ASSERT_TRUE (project->closeProject (false, file, false));

    EXPECT_TRUE (options.useSIPmode) << "a file without project settings leaves the options alone";
    EXPECT_EQ (project->getAutoSave().getNextNumber(), 7);

    const auto resaved = project->createProjectTree (false);
    for (const auto& type : kept)
        EXPECT_EQ (ProjectTestRig::firstDifference (stored.getChildWithName (type), resaved.getChildWithName (type)),
                   juce::String());

    // A close ends the loaded project: its kept parts go with it.
    ASSERT_TRUE (project->closeProject (false, {}, false));
    for (const auto& type : kept)
        EXPECT_EQ (project->createProjectTree (false).getChildWithName (type).getNumChildren(), 0);
}

TEST_F (VrProjectTest, AFailedSaveIsReportedAndChangesNothing)
{
    ASSERT_NE (rig->addGain(), nullptr);
    const auto file = saveAs ("Kept");
    const auto oldBytes = [&file] { juce::MemoryBlock b; file.loadFileAsData (b); return b; }();

    ASSERT_NE (rig->addGain(), nullptr);
    ASSERT_TRUE (project->hasChanged());

    // "Save As" onto a folder: nothing can be written there.
    const auto blocked = folder.getChildFile ("Blocked.rack2");
    ASSERT_TRUE (blocked.createDirectory());
    prompts.replyFile (blocked);
    prompts.replyAlert (0);
    EXPECT_FALSE (project->saveProjectAs());

    ASSERT_EQ (prompts.getAsked().back().title, "Project not saved");
    EXPECT_TRUE (prompts.getAsked().back().message.contains (blocked.getFullPathName()));
    EXPECT_TRUE (project->hasChanged());
    EXPECT_EQ (project->getCurrentFile(), file);
    EXPECT_EQ (project->getNumRecentProjects(), 1);
    EXPECT_EQ (project->getRecentProjectFile (0), file);
    EXPECT_TRUE (blocked.isDirectory());

    juce::MemoryBlock nowBytes;
    file.loadFileAsData (nowBytes);
    EXPECT_EQ (nowBytes, oldBytes);

    // The same for a backup-style save that updates nothing.
    prompts.replyAlert (0);
    EXPECT_TRUE (project->doSaveProject (blocked, false, false).failed());
    EXPECT_EQ (prompts.getNumPending(), 0);
}

TEST_F (VrProjectTest, TheCloseQuestionDecidesAndACancelledChooserCancels)
{
    struct Case
    {
        const char* label;
        int answer;          // 1 "Yes", 2 "No", 0 "Cancel"
        bool chooseFile;     // after "Yes" on an untitled project
        bool closes;
    };
    const Case cases[] = {
        { "Cancel", 0, false, false },
        { "Yes, chooser cancelled", 1, false, false },
        { "Yes, file chosen", 1, true, true },
        { "No", 2, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        ASSERT_NE (rig->addGain(), nullptr);
        ASSERT_TRUE (project->hasChanged());

        prompts.replyAlert (c.answer);
        const auto target = folder.getChildFile (juce::String (c.label).removeCharacters (" ,") + ".rack2");
        if (c.answer == 1)
        {
            if (c.chooseFile)
                prompts.replyFile (target);
            else
                prompts.replyCancel();
        }

        EXPECT_EQ (project->closeProject (true, {}, false), c.closes);
        EXPECT_EQ (prompts.getNumPending(), 0);
        EXPECT_EQ (prompts.getAsked()[prompts.getAsked().size() - (c.answer == 1 ? 2 : 1)].title, "Save Project?");
        // A finished close leaves auto-save paused for the load or new
        // project that follows; a cancelled one resumes it.
        EXPECT_EQ (project->getAutoSave().isPaused(), c.closes);
        project->getAutoSave().resume();
        EXPECT_EQ (target.existsAsFile(), c.chooseFile);

        if (c.closes)
        {
            EXPECT_EQ (rig->numLoadedPlugins(), 0);
            EXPECT_FALSE (project->hasChanged());
            rig->router->resumeAndStartWorkers();
        }
        else
        {
            EXPECT_EQ (rig->numLoadedPlugins(), 1);
            EXPECT_TRUE (project->hasChanged());
            ASSERT_TRUE (project->closeProject (false, {}, false));
            rig->router->resumeAndStartWorkers();
        }
    }
}

TEST_F (VrProjectTest, AbsorbedChangeMessagesNeverWipeARealChange)
{
    ASSERT_TRUE (project->closeProject (false, {}, false));
    ASSERT_EQ (project->getChangesToAbsorb(), 4);
    auto* source = rig->router;

    // Four messages of the rebuild pass unmarked; the fifth counts.
    for (int i = 0; i < 4; ++i)
    {
        project->changeListenerCallback (source);
        EXPECT_FALSE (project->hasChanged()) << i;
    }
    project->changeListenerCallback (source);
    EXPECT_TRUE (project->hasChanged());

    // A real change made while messages are still being absorbed stays.
    ASSERT_TRUE (project->closeProject (false, {}, false));
    ASSERT_NE (rig->addGain(), nullptr);
    ASSERT_TRUE (project->hasChanged());
    for (int i = 0; i < 4; ++i)
        project->changeListenerCallback (source);
    EXPECT_TRUE (project->hasChanged());
    EXPECT_EQ (project->getChangesToAbsorb(), 0);
}

TEST_F (VrProjectTest, RenameTakesALegalNameAndAsksBeforeReplacing)
{
    const auto other = folder.getChildFile ("Other.rack2");
    ASSERT_TRUE (other.replaceWithText ("another project"));
    auto current = saveAs ("Show");

    struct Case
    {
        const char* typed;
        const char* expected; // file name afterwards
        int replaceAnswer;    // -1: not asked
    };
    const Case cases[] = {
        { "../../Escaped", "....Escaped.rack2", -1 },
        { "a/b:c", "abc.rack2", -1 },
        { "Other", "abc.rack2", 0 },    // cancelled: nothing moves
        { "Other", "Other.rack2", 1 },  // replaced
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed);
        const auto asked = prompts.getAsked().size();
        prompts.replyName (c.typed);
        if (c.replaceAnswer >= 0)
            prompts.replyAlert (c.replaceAnswer);

        project->renameProject();

        EXPECT_EQ (prompts.getNumPending(), 0);
        EXPECT_EQ (prompts.getAsked().size(), asked + (c.replaceAnswer >= 0 ? 2 : 1));
        EXPECT_EQ (project->getCurrentFile(), folder.getChildFile (c.expected));
        EXPECT_TRUE (project->getCurrentFile().existsAsFile());
        EXPECT_EQ (project->getCurrentFile().getParentDirectory(), folder) << "a name is never a path";
        EXPECT_EQ (project->getRecentProjectFile (0), project->getCurrentFile());
        EXPECT_EQ (project->getRecentProjectNames(),
                   juce::StringArray (project->getCurrentFile().getFileNameWithoutExtension()))
            << "the new name in the old one's place";
        EXPECT_EQ (prompts.getAsked()[asked].title, "Rename Project");
    }

    EXPECT_FALSE (folder.getChildFile ("Show.rack2").exists());
    EXPECT_FALSE (folder.getChildFile ("abc.rack2").exists());
    juce::ValueTree tree;
    EXPECT_TRUE (VrProject::readProjectFile (other, tree).wasOk()) << "the replaced file is the project now";
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1);
}

TEST_F (VrProjectTest, AStoredBufferSizeIsOfferedAndAnIgnoredChangeIsToldOnce)
{
    struct Case
    {
        const char* label;
        bool deviceIgnoresSize;
        int answer; // to "Audio Buffer Size Mismatch": 1 "Yes", 0 "No"
        int sizeAfter;
        bool warned;
    };
    const Case cases[] = {
        { "Yes", false, 1, 512, false },
        { "No", false, 0, 256, false },
        { "Yes, but the device keeps its size", true, 1, 256, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        rig.reset();
        rig = std::make_unique<ProjectTestRig>();
        project = rig->project;
        rig->player->audioDeviceStopped();

        rig->core->addAudioDeviceType (std::make_unique<SizedDeviceType> (c.deviceIgnoresSize));
        rig->core->setCurrentAudioDeviceType ("Sized", true);
        juce::AudioDeviceManager::AudioDeviceSetup setup;
        setup.inputDeviceName = setup.outputDeviceName = "Sized";
        setup.sampleRate = 48000.0;
        setup.bufferSize = 256;
        ASSERT_EQ (rig->core->setAudioDeviceSetup (setup, true), juce::String());
        ASSERT_NE (rig->core->getOpenDevice(), nullptr);

        // A project saved at 512 samples.
        auto stored = project->createProjectTree (false);
        ASSERT_EQ ((int) stored.getChildWithName (ProjectIds::projectSettings)[ProjectIds::BufferSize], 256);
        stored.getChildWithName (ProjectIds::projectSettings).setProperty (ProjectIds::BufferSize, 512, nullptr);
        const auto file = rig->appData.getHome().getChildFile ("At512.rack2");
        juce::MemoryOutputStream stream;
        stored.writeToStream (stream);
        ASSERT_TRUE (file.replaceWithData (stream.getData(), stream.getDataSize()));

        const auto asked = prompts.getAsked().size();
        prompts.replyAlert (c.answer);
        if (c.warned)
            prompts.replyAlert (0);
        ASSERT_TRUE (project->closeProject (false, file, false));

        ASSERT_EQ (prompts.getAsked().size(), asked + (c.warned ? 2 : 1));
        EXPECT_EQ (prompts.getAsked()[asked].title, "Audio Buffer Size Mismatch");
        EXPECT_EQ (prompts.getAsked()[asked].buttons, juce::StringArray ({ "Yes", "No" }));
        if (c.warned)
            EXPECT_EQ (prompts.getAsked()[asked + 1].title, "Can't set buffer size");
        EXPECT_EQ (rig->core->getOpenDevice()->getCurrentBufferSizeSamples(), c.sizeAfter);
        rig->core->closeAudioDevice();
    }
}

// Files written so far hold the controllers' part on the root (a
// "HardwareControllers" child with the controllers, "HardwareCtrlMaps"
// beside it, "ActiveMap" on the root): they load as before.
TEST_F (VrProjectTest, AFileWithTheControllersOnTheRootLoadsItsMaps)
{
    auto* controllers = rig->dataModule->getControllerManager();
    auto* map = controllers->getMaps().add (new ControllerMap (*rig->dataModule));
    map->setName ("Second");
    controllers->setActiveMap (map);

    auto tree = project->createProjectTree (false);
    auto part = tree.getChildWithName (ProjectIds::HardwareControllers);
    const int index = tree.indexOf (part);
    tree.removeChild (part, nullptr);
    for (int i = part.getNumChildren(); --i >= 0;)
    {
        auto child = part.getChild (i);
        part.removeChild (child, nullptr);
        tree.addChild (child, index, nullptr);
    }
    tree.setProperty (ControllableIds::ActiveMap, part[ControllableIds::ActiveMap], nullptr);
    ASSERT_EQ (tree.getNumChildren(), 14);

    const auto file = folder.getChildFile ("Older.rack2");
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    ASSERT_TRUE (file.replaceWithData (stream.getData(), stream.getDataSize()));

    ASSERT_TRUE (project->closeProject (false, file, false));

    EXPECT_EQ (controllers->getMaps().size(), 2);
    ASSERT_NE (controllers->getActiveMap(), nullptr);
    EXPECT_EQ (controllers->getActiveMap()->getName(), "Second");
}

// A file refused after the open project was closed leaves the empty rig
// running, so it is heard and another file can be loaded.
TEST_F (VrProjectTest, ARefusedFileAfterACloseLeavesTheRigRunning)
{
    auto& router = rig->core->getRouter();
    ASSERT_TRUE (project->closeProject (false, {}, false));
    ASSERT_TRUE (router.isSuspended()) << "a close stops the rig until a load or a new project";

    const auto bad = folder.getChildFile ("Bad.rack2");
    ASSERT_TRUE (bad.replaceWithText ("not a project"));
    prompts.replyAlert (1);
    EXPECT_FALSE (project->loadProject (bad));

    ASSERT_FALSE (prompts.getAsked().empty());
    EXPECT_EQ (prompts.getAsked().back().title, "Can't load project");
    EXPECT_TRUE (prompts.getAsked().back().message.startsWith ("The file Bad can not be loaded. Not a valid project file"))
        << prompts.getAsked().back().message;
    EXPECT_FALSE (router.isSuspended());
    EXPECT_TRUE (router.areWorkersStarted());

    // Heard: input 0 wired straight to output 0 passes.
    rig->connect (Router::hardwareInputNodeId, 0, Router::hardwareOutputNodeId, 0);
    EXPECT_NEAR (rig->render().first, 0.5f, 1.0e-6f);
}

// Without an audio device the system counts as running at 512 samples: a
// project stored at another size asks, and "Yes" tells that nothing could
// be set; one stored at 512 asks nothing.
TEST_F (VrProjectTest, WithoutADeviceAStoredBufferSizeIsComparedWith512)
{
    ASSERT_EQ (rig->core->getOpenDevice(), nullptr);

    struct Case { int stored; int answer; juce::StringArray titles; };
    const Case cases[] = {
        { 256, 1, { "Audio Buffer Size Mismatch", "Can't set buffer size" } },
        { 1024, 0, { "Audio Buffer Size Mismatch" } },
        { 512, -1, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored);
        auto stored = project->createProjectTree (false);
        stored.getChildWithName (ProjectIds::projectSettings).setProperty (ProjectIds::BufferSize, c.stored, nullptr);
        const auto file = folder.getChildFile ("At" + juce::String (c.stored) + ".rack2");
        juce::MemoryOutputStream stream;
        stored.writeToStream (stream);
        ASSERT_TRUE (file.replaceWithData (stream.getData(), stream.getDataSize()));

        const auto asked = prompts.getAsked().size();
        if (c.answer >= 0)
            prompts.replyAlert (c.answer);
        if (c.titles.size() > 1)
            prompts.replyAlert (0);
        ASSERT_TRUE (project->closeProject (false, file, false));

        juce::StringArray titles;
        for (auto i = asked; i < prompts.getAsked().size(); ++i)
            titles.add (prompts.getAsked()[i].title);
        EXPECT_EQ (titles, c.titles);
        if (! c.titles.isEmpty())
        {
            EXPECT_TRUE (prompts.getAsked()[asked].message.contains ("currently running with a buffer size of 512 samples"))
                << prompts.getAsked()[asked].message;
        }
    }
}

// A plug-in that is not there when the project is loaded (its folder on a
// drive that was not mounted) is kept: the project saved again without it,
// then opened where it is installed, holds the whole rig again, node by
// node and by its sound.  Here every gain is missing: two on their own,
// two inside a chain.
TEST_F (VrProjectTest, AMissingPluginIsKeptThroughASaveAndComesBackWhereItIsInstalled)
{
    rig->buildFullRig();
    if (HasFatalFailure())
        return;
    const auto soundBefore = rig->renderSines();
    const auto before = rig->rigTree();
    const auto file = saveAs ("Gig");
    project->newProject();

    auto& known = rig->dataModule->getPluginManager().getKnownList();
    known.removeType (*rig->gainType());
    const auto asked = prompts.getAsked().size();
    prompts.replyAlert (1); // the list of missing plug-ins, and nothing else
    ASSERT_TRUE (project->closeProject (false, file, false));
    EXPECT_EQ (prompts.getNumPending(), 0);
    ASSERT_EQ (prompts.getAsked().size(), asked + 1);
    const auto told = prompts.getAsked().back();
    EXPECT_EQ (told.title, "Plugins missing");
    EXPECT_TRUE (told.message.contains ("Lead")) << told.message;
    EXPECT_EQ (rig->numLoadedPlugins(), 0);
    EXPECT_EQ (rig->numChains(), 1);
    ASSERT_EQ (project->getMissingPlugins().size(), 4u);

    // Their ids stay theirs: a new chain never takes one.
    for (const auto& missing : project->getMissingPlugins())
        EXPECT_TRUE (rig->core->getChainManager().getProcessorIds().isTaken (
            (int) missing.tree[ProjectIds::pluginUid].toString().getLargeIntValue()));

    // Saved at the gig, with an edit of its own.
    rig->core->getChainManager().getChain (0)->setProcessorName ("Strings at the gig", false);
    ASSERT_TRUE (project->saveProject());
    project->newProject();
    EXPECT_TRUE (project->getMissingPlugins().empty()) << "a close forgets them";

    // Back home, where the plug-in is installed.
    known.addType (*rig->gainType());
    ASSERT_TRUE (project->closeProject (false, file, false));
    EXPECT_EQ (prompts.getNumPending(), 0);
    EXPECT_TRUE (project->getMissingPlugins().empty());
    EXPECT_EQ (rig->numLoadedPlugins(), 4);
    rig->core->getChainManager().getChain (0)->setProcessorName ("Strings", false);

    const auto after = rig->rigTree();
    EXPECT_EQ (ProjectTestRig::firstDifference (before, after), juce::String());
    const auto soundAfter = rig->renderSines();
    ASSERT_EQ (soundAfter.size(), soundBefore.size());
    for (size_t i = 0; i < soundBefore.size(); ++i)
        ASSERT_NEAR (soundAfter[i], soundBefore[i], 1.0e-5f) << "sample " << i;
}

// A chain with a plug-in that is missing here and one that is installed,
// saved at the gig and opened again at home: the missing plug-in is back in
// its place in the chain (not behind the other), and so is everything that
// referred to it: its routing, its entries in the live state and in the
// global snapshots, and a cue that recalls one of its snapshots.
TEST_F (VrProjectTest, AMissingPluginKeepsItsPlaceInItsChainAndWhatReferredToIt)
{
    juce::AudioPluginFormatManager formats;
    PluginFormatList::addFormatsTo (formats);
    const auto otherType = TestPlugins::describe (formats, PluginFormatList::vst3Index, "VelarionTestNoEditor");
    ASSERT_NE (otherType, nullptr);
    auto& known = rig->dataModule->getPluginManager().getKnownList();
    known.addType (*otherType);

    // The chain: the gain first, then the other plug-in; a stand-alone gain
    // wired from input 0 to output 0.
    auto* chain = rig->core->getChainManager().createChain ("Keys", {}, false, {}, false);
    ASSERT_NE (chain, nullptr);
    auto* first = rig->addGain (chain);
    ASSERT_NE (first, nullptr);
    auto* second = rig->dataModule->getPluginSlots().addPlugin (*otherType, false, chain);
    ASSERT_NE (second, nullptr);
    chain->addPlugin (second, -1);
    ProjectTestRig::setGain (first, 0.3f);
    rig->connect (Router::hardwareInputNodeId, 1, ProjectTestRig::idOf (chain), 0);
    rig->connect (ProjectTestRig::idOf (chain), 0, Router::hardwareOutputNodeId, 1);

    auto* alone = rig->addGain();
    ASSERT_NE (alone, nullptr);
    ProjectTestRig::setGain (alone, 0.6f);
    rig->connect (Router::hardwareInputNodeId, 0, ProjectTestRig::idOf (alone), 0);
    rig->connect (ProjectTestRig::idOf (alone), 0, Router::hardwareOutputNodeId, 0);

    // A global snapshot and a cue that recalls a snapshot of the chain's gain.
    ASSERT_NE (rig->snapshots->addNewSnapshot ("Verse"), nullptr);
    auto* snapshot = first->getSnapshotList().addNewSnapshot ("Soft");
    ASSERT_NE (snapshot, nullptr);
    auto* list = rig->dataModule->getCueListManager().addNewCueList();
    auto* cue = new PluginSnapshotCue();
    list->insertCue (cue, -1, false);
    cue->setTargetProcessor (first, false);
    cue->setSnapshot (snapshot, false);

    const auto ids = [] (ProcessorChain& c)
    {
        juce::StringArray result;
        for (int i = 0; i < c.getNumPlugins(); ++i)
            result.add (juce::String (c.getPlugin (i)->getProcessorId()));
        return result.joinIntoString (" ");
    };
    const auto order = ids (*chain);
    const auto before = rig->rigTree();
    const auto file = saveAs ("Keys");
    project->newProject();

    // At the gig the gain is not installed; the project is saved there.
    known.removeType (*rig->gainType());
    prompts.replyAlert (1); // "Plugins missing"
    ASSERT_TRUE (project->closeProject (false, file, false));
    ASSERT_EQ (project->getMissingPlugins().size(), 2u);
    ASSERT_EQ (rig->numChains(), 1);
    EXPECT_EQ (rig->core->getChainManager().getChain (0)->getNumPlugins(), 1);
    rig->core->getChainManager().getChain (0)->setManualDelayMs (3.0f); // an edit of the gig's
    ASSERT_NE (rig->snapshots->addNewSnapshot ("Gig"), nullptr);          // and a snapshot
    ASSERT_TRUE (project->saveProject());
    project->newProject();

    // At home again: the rig is what it was before the gig, edit aside.
    known.addType (*rig->gainType());
    ASSERT_TRUE (project->closeProject (false, file, false));
    EXPECT_EQ (prompts.getNumPending(), 0);
    ASSERT_EQ (rig->numChains(), 1);
    auto* loaded = rig->core->getChainManager().getChain (0);
    EXPECT_EQ (ids (*loaded), order) << "the chain plays in its old order";

    // The snapshot taken at the gig holds the missing plug-in at its place.
    auto* gig = rig->snapshots->getSnapshot (1);
    ASSERT_NE (gig, nullptr);
    ASSERT_NE (gig->findChainEntry (loaded->getProcessorId()), nullptr);
    juce::StringArray gigOrder;
    for (const auto& entry : gig->findChainEntry (loaded->getProcessorId())->settings.processorOrder)
        gigOrder.add (juce::String (entry.processorId));
    EXPECT_EQ (gigOrder.joinIntoString (" "), order);
    rig->snapshots->removeSnapshot (gig);
    loaded->setManualDelayMs (0.0f);
    EXPECT_EQ (ProjectTestRig::firstDifference (before, rig->rigTree()), juce::String());
}

// A plug-in that does not load is named once, in the summary at the end of
// the load, with the reason: not on this system, not in the known list but
// where a scan finds it, or known with its file gone.
TEST_F (VrProjectTest, AMissingPluginIsToldOnceWithWhyItDidNotLoad)
{
    auto* slot = rig->addGain();
    ASSERT_NE (slot, nullptr);
    slot->setProcessorName ("Lead", false);
    const auto file = saveAs ("Lead");
    project->newProject();

    auto& manager = rig->dataModule->getPluginManager();
    auto& known = manager.getKnownList();
    const auto scanKey = juce::String (KnownPluginsFile::lastScanPathKeyPrefix) + "VST3";
    auto moved = *rig->gainType();
    moved.fileOrIdentifier = rig->appData.getHome().getChildFile ("unmounted/VelarionTestGain.vst3").getFullPathName();

    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        juce::String reason;
    };
    const std::vector<Case> cases {
        { "not on this system",
          [&] {
              known.removeType (*rig->gainType());
              manager.getKnownPluginsFile()->getProperties().setValue (scanKey, folder.getFullPathName());
          },
          "can not be found on this system" },
        { "its file found where the last scan looked",
          [&] { manager.getKnownPluginsFile()->getProperties().setValue (scanKey, TestPlugins::vst3Folder().getFullPathName()); },
          "not in the plugin list: a plugin scan will find it in " + TestPlugins::file (PluginFormatList::vst3Index, "VelarionTestGain").getFullPathName() },
        { "known, its file gone", [&] { known.addType (moved); }, "its file " + moved.fileOrIdentifier + " is missing" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        c.arrange();
        const auto asked = prompts.getAsked().size();
        prompts.replyAlert (1);
        ASSERT_TRUE (project->closeProject (false, file, false));
        EXPECT_EQ (prompts.getNumPending(), 0);
        ASSERT_EQ (prompts.getAsked().size(), asked + 1) << "one message, not one per plug-in and step";
        const auto& told = prompts.getAsked().back();
        EXPECT_EQ (told.title, "Plugins missing");
        EXPECT_TRUE (told.message.contains ("Lead (VelarionTestGain): " + c.reason)) << told.message;
        prompts.forgetReplies();
    }
}

// A chain's plug-in stored without an id (a file written by hand or by
// another program) cannot be kept when it is missing: it is still named.
TEST_F (VrProjectTest, AMissingChainPluginStoredWithoutAnIdIsStillNamed)
{
    auto* chain = rig->core->getChainManager().createChain ("Bass", {}, false, {}, false);
    ASSERT_NE (chain, nullptr);
    auto* slot = rig->addGain (chain);
    ASSERT_NE (slot, nullptr);
    slot->setProcessorName ("Sub", false);
    const auto file = saveAs ("Bass");
    project->newProject();

    juce::ValueTree root;
    ASSERT_TRUE (VrProject::readProjectFile (file, root).wasOk());
    auto stored = root.getChildWithName (ProjectIds::Chains).getChild (0).getChildWithName (ProjectIds::ChainPlugins).getChild (0);
    ASSERT_TRUE (stored.hasProperty (ProjectIds::pluginUid));
    stored.removeProperty (ProjectIds::pluginUid, nullptr);
    juce::MemoryOutputStream bytes;
    root.writeToStream (bytes);
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));

    rig->dataModule->getPluginManager().getKnownList().removeType (*rig->gainType());
    const auto asked = prompts.getAsked().size();
    prompts.replyAlert (1);
    ASSERT_TRUE (project->closeProject (false, file, false));
    EXPECT_EQ (prompts.getNumPending(), 0);
    ASSERT_EQ (prompts.getAsked().size(), asked + 1);
    const auto& told = prompts.getAsked().back();
    EXPECT_EQ (told.title, "Plugins missing");
    EXPECT_TRUE (told.message.contains ("left out of the project")) << told.message;
    EXPECT_TRUE (told.message.contains ("Sub (VelarionTestGain): can not be found on this system")) << told.message;
}

// Some plug-ins set themselves back to their defaults when they are
// prepared.  Their stored state still comes back however they are loaded:
// from a chain file, and in a project on their own and inside a chain.
// (The VST2 copy: a VST3 host hands values written before the preparation
// to the plug-in again with its first block.)
TEST_F (VrProjectTest, PluginsThatResetWhenPreparedKeepTheirStoredState)
{
    juce::AudioPluginFormatManager formats;
    PluginFormatList::addFormatsTo (formats);
    const auto vstGain = TestPlugins::describe (formats, PluginFormatList::vstIndex, "VelarionTestGain");
    ASSERT_NE (vstGain, nullptr);
    rig->dataModule->getPluginManager().getKnownList().addType (*vstGain);

    auto& slots = rig->dataModule->getPluginSlots();
    auto* alone = slots.addPlugin (*vstGain, true, nullptr);
    auto* chain = rig->core->getChainManager().createChain ("Pads", {}, false, {}, false);
    ASSERT_NE (chain, nullptr);
    auto* inChain = slots.addPlugin (*vstGain, false, chain);
    ASSERT_NE (alone, nullptr);
    ASSERT_NE (inChain, nullptr);
    chain->addPlugin (inChain, -1);
    rig->render();

    for (auto* slot : { alone, inChain })
    {
        auto* reset = TestPlugins::findParameter (*slot->getPlugin(), "Reset on prepare");
        ASSERT_NE (reset, nullptr);
        reset->setValueNotifyingHost (1.0f);
        ProjectTestRig::setGain (slot, 0.37f);
    }

    const auto gains = [this]
    {
        rig->render();
        std::vector<float> result;
        for (auto* slot : rig->dataModule->getPluginManager().getLoadedPlugins())
            result.push_back (std::round (ProjectTestRig::gainOf (slot) * 100.0f) / 100.0f);
        return result;
    };
    ASSERT_EQ (gains(), std::vector<float> ({ 0.37f, 0.37f }));

    const auto chainFile = folder.getChildFile ("Pads.chain");
    auto& chains = rig->core->getChainManager();
    ASSERT_TRUE (chains.saveChainToFile (chain, chainFile).wasOk());
    ASSERT_TRUE (chains.loadChainFromFile (chain, chainFile).wasOk());
    EXPECT_EQ (gains(), std::vector<float> ({ 0.37f, 0.37f })) << "a chain file";

    const auto file = saveAs ("Pads");
    project->newProject();
    ASSERT_TRUE (project->closeProject (false, file, false));
    EXPECT_EQ (prompts.getNumPending(), 0);
    EXPECT_EQ (gains(), std::vector<float> ({ 0.37f, 0.37f })) << "a project";
    EXPECT_FALSE (project->hasChanged()) << "the state written again is no edit of the user's";
}

// A path that is not a regular file (a FIFO, a device) is refused with a
// message before anything opens it: opening a FIFO waits for a writer, and
// on the message thread that waited for good.  The same for the Project
// menu, templates and recent entries (all load through here) and for an
// auto-save backup beside a project, which is no backup then.
TEST_F (VrProjectTest, APathThatIsNoRegularFileIsRefusedWithoutWaiting)
{
    const auto fifo = folder.getChildFile ("Live.rack2");
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto& path : { fifo, juce::File ("/dev/null") })
    {
        SCOPED_TRACE (path.getFullPathName().toStdString());
        auto loading = std::async (std::launch::async, [&] {
            juce::ValueTree tree;
            return VrProject::readProjectFile (path, tree);
        });
        if (loading.wait_for (std::chrono::seconds (20)) != std::future_status::ready)
        {
            // Let the reader go (a writer opens the FIFO) before failing.
            const int writer = ::open (fifo.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close (writer);
            loading.wait();
            FAIL() << "the read waited on the path";
        }
        const auto read = loading.get();
        EXPECT_TRUE (read.failed());
        EXPECT_TRUE (read.getErrorMessage().contains ("It is not a regular file")) << read.getErrorMessage();
    }

    // Loaded from the menu: refused with the message, nothing opened.
    prompts.replyAlert (1);
    EXPECT_FALSE (project->loadProject (fifo));
    ASSERT_FALSE (prompts.getAsked().empty());
    EXPECT_EQ (prompts.getAsked().back().title, "Can't load project");

    // A FIFO named as a newer backup of a saved project is not offered.
    const auto saved = saveAs ("Tour");
    ASSERT_TRUE (saved.existsAsFile());
    const auto backup = saved.getSiblingFile (AutoSave::backupFolderName)
                            .getChildFile (AutoSave::getBackupFileName (saved, 7));
    ASSERT_TRUE (backup.getParentDirectory().createDirectory());
    ASSERT_EQ (::mkfifo (backup.getFullPathName().toRawUTF8(), 0600), 0);
    EXPECT_FALSE (AutoSave::hasNewerBackup (saved));
}
