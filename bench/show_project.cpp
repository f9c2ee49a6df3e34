// Writes the show project that bench/show-soak.sh plays: six chains
// patched between the hardware inputs and outputs (stereo: capture 1 and 2
// into each chain, each chain to playback 1 and 2), and 21 plug-in slots
// dealt over them in turns (4, 4, 4, 3, 3, 3), the given plug-in files taken
// in turn.  Any VST (.so) or VST3 (.vst3) file will do; the script gives
// Debian's where they are installed, else the test plug-ins.
//
// With the OSC ports given it also writes the show's cues: one cue list of
// 18 cues (gain changes, plug-in snapshots with and without a fade, plug-in
// states, global snapshots, MIDI mutes), cue n (counted from 0) fired by the
// note 40 + n on channel 1 from the MIDI input on the first MIDI port (run
// it with VELARION_MIDI_PIPES naming a folder of FIFOs, as the program is
// run), and an OSC controller that takes "/Command/CueLists/FireNextCue" on
// the receiving port from this machine and sends to the output port, as
// feedback, chain 1's output gain (x 0.25) on "/soak/gain": every gain cue
// sets a gain of its own, so that the feedback tells the gain cues that
// fired.  The gain cues are cues 0, 3, 6, 9, 12, 15 and 16, their gains
// those of gainCueLevels; a global snapshot puts back the gain 1.
//
// With --home, the plug-ins are also added to the known-plug-in list of the
// program run with that home folder, where it finds a project's plug-ins.
//
// The patch needs the device's channels: it runs on a JACK server
// (JACK_DEFAULT_SERVER) with 2 capture and 2 playback ports, and writes no
// project without one.
//
//     show_project <project.rack2> [--osc <receiving port> <feedback port>] [--home <folder>]
//                  <plug-in file>...
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "control/osc/OSCcontrol.h"
#include "control/osc/OSCcontroller.h"
#include "cues/actions/GainChangeCue.h"
#include "cues/actions/GlobalSnapshotCue.h"
#include "cues/actions/MidiMuteCue.h"
#include "cues/actions/PluginSnapshotCue.h"
#include "cues/actions/PluginStateCue.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/hosting/PluginSnapshotList.h"
#include "engine/midi/MidiHandler.h"
#include "engine/midi/PipeMidiPortSystem.h"
#include "engine/processors/ProcessorParameterId.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginFormatList.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "library/plugins/PluginSlots.h"
#include "library/project/VrProject.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "ui/commands/CommandManager.h"
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
constexpr int numChains = 6;
constexpr int numSlots = 21;
constexpr int firstTriggerNote = 40;

// The output gains that the gain cues set on chain 1, in the list's order;
// show-soak.sh counts the feedback values gain x 0.25 of these.
constexpr float gainCueLevels[] = { 0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f };

/** The MIDI input device on the first port of the MIDI port system (made
    when the set-up has none on it); 0 when there is no port. */
int midiInputOnFirstPort (MidiHandler& midi)
{
    const auto ports = MidiPortSystem::get().getInputNames();
    if (ports.isEmpty())
        return 0;
    auto& inputs = midi.getInputList();
    for (int row = 0; row < inputs.size(); ++row)
        if (auto* device = inputs.getDeviceProcessor (row); device != nullptr && device->getLabel() == ports[0])
            return (int) device->getDeviceId();
    auto* device = midi.addInputDevice (0, -1, ports[0], true);
    return device != nullptr ? (int) device->getDeviceId() : 0;
}

/** The cue list of the show (see the top of the file) and the OSC controller
    that fires it and tells of its gain cues. */
void addShowCues (DataModule& dataModule, const juce::Array<ProcessorChain*>& chains,
                  const juce::Array<PluginContainer*>& plugins, GlobalSnapshotList& globalSnapshots,
                  int oscInPort, int oscOutPort)
{
    auto* chain1 = chains.getFirst();
    auto* chain3 = chains[juce::jmin (2, chains.size() - 1)];

    // Two states of the rig to go between, and two snapshots of each of
    // three plug-ins (as they are: a recall still writes every parameter).
    auto* lookA = globalSnapshots.addNewSnapshot ("Look A");
    auto* lookB = globalSnapshots.addNewSnapshot ("Look B");
    juce::Array<PluginSnapshot*> pluginSnapshots;
    for (int i = 0; i < 3; ++i)
        if (auto* plugin = plugins[(i * 7) % juce::jmax (1, plugins.size())])
            pluginSnapshots.add (plugin->getSnapshotList().addNewSnapshot ("Scene " + juce::String (i + 1)));

    int gainIndex = 0;
    const auto gain = [&] {
        auto* cue = new GainChangeCue();
        cue->setTargetProcessor (chain1, false);
        cue->inputGain = 1.0f;
        cue->outputGain = gainCueLevels[gainIndex++];
        return cue;
    };
    const auto pluginSnapshot = [&] (int index, juce::int64 fadeMs) {
        auto* cue = new PluginSnapshotCue();
        auto* plugin = plugins[(index * 7) % juce::jmax (1, plugins.size())];
        cue->setTargetProcessor (plugin, false);
        cue->setSnapshot (pluginSnapshots[index], false);
        cue->setDuration (fadeMs);
        return cue;
    };
    const auto pluginState = [&] (int index, bool bypass) {
        auto* cue = new PluginStateCue();
        cue->setTargetProcessor (plugins[(index * 5 + 1) % juce::jmax (1, plugins.size())], false);
        cue->bypass = bypass;
        return cue;
    };
    const auto globalSnapshot = [&] (GlobalSnapshot* snapshot) {
        auto* cue = new GlobalSnapshotCue();
        cue->setGlobalSnapshot (snapshot, false);
        return cue;
    };
    const auto midiMute = [&] (bool mute) {
        auto* cue = new MidiMuteCue();
        cue->setMidiMute (chain3->getProcessorId(), mute, false);
        return cue;
    };

    // Every state a cue sets is undone by a later one, so the list can go
    // round for as long as the show lasts.
    const juce::Array<Cue*> cues {
        gain(),                       pluginSnapshot (0, 0),   pluginState (0, true),
        gain(),                       globalSnapshot (lookA),  midiMute (true),
        gain(),                       pluginSnapshot (1, 500), pluginState (0, false),
        gain(),                       globalSnapshot (lookB),  midiMute (false),
        gain(),                       pluginSnapshot (2, 1000), pluginState (1, false),
        gain(),                       gain(),                  pluginState (1, true),
    };
    jassert (gainIndex == (int) std::size (gainCueLevels));

    auto* list = dataModule.getCueListManager().addNewCueList();
    list->setMidiTriggerDevice (midiInputOnFirstPort (dataModule.getAudioCore()->getMidiHandler()));
    for (int n = 0; n < cues.size(); ++n)
    {
        auto* cue = cues[n];
        cue->updateDefaultName();
        list->insertCue (cue, -1, true);
        cue->getTrigger().setMessage (juce::MidiMessage::noteOn (1, firstTriggerNote + n, (juce::uint8) 100));
        cue->getTrigger().setActive (true);
    }
    list->setNextCue (cues.getFirst());

    auto& controllers = *dataModule.getControllerManager();
    auto* osc = new OSCcontroller (dataModule);
    osc->setName ("Soak");
    controllers.getControllers().add (osc);
    auto* feedback = dynamic_cast<OSCcontrol*> (osc->createControl (VrControl::knob));
    feedback->setAddress ("/soak/gain");
    controllers.getActiveMap()->addAssignment (feedback, chain1->getControllableId(), ProcessorParameterId::outputGain);
    osc->setHostAddress ("127.0.0.1");
    osc->setOutputPort (oscOutPort);
    osc->setInputPort (oscInPort);
}
} // namespace

int main (int argc, char** argv)
{
    int firstPlugin = 2, oscInPort = 0, oscOutPort = 0;
    const char* programHome = nullptr;
    for (;;)
    {
        const juce::String option (firstPlugin < argc ? argv[firstPlugin] : "");
        if (option == "--osc" && firstPlugin + 2 < argc)
        {
            oscInPort = juce::String (argv[firstPlugin + 1]).getIntValue();
            oscOutPort = juce::String (argv[firstPlugin + 2]).getIntValue();
            firstPlugin += 3;
        }
        else if (option == "--home" && firstPlugin + 1 < argc)
        {
            programHome = argv[firstPlugin + 1];
            firstPlugin += 2;
        }
        else
        {
            break;
        }
    }
    if (argc <= firstPlugin)
    {
        std::fprintf (stderr, "usage: show_project <project.rack2> [--osc <receiving port> <feedback port>] "
                              "[--home <folder>] <plug-in file>...\n");
        return 2;
    }
    // The MIDI ports the program will have, for the cue list's MIDI input.
    const auto midiPipes = PipeMidiPortSystem::createFromEnvironment();
    if (midiPipes != nullptr)
        MidiPortSystem::install (midiPipes.get());

    // The program finds a project's plug-ins in its known-plug-in list: with
    // --home, the list of the program run with that home folder gets them;
    // otherwise nothing of the user's is touched.
    const auto home = programHome != nullptr ? juce::File (programHome) : juce::File::createTempFile ("show_project");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        const auto projectFile = cwd.getChildFile (argv[1]);

        DataModule::Ptr dataModule = new DataModule (programHome != nullptr
                                                         ? std::make_unique<PluginManager>()
                                                         : std::make_unique<PluginManager> (juce::File(), juce::File()));
        auto& formats = dataModule->getPluginManager().getFormatManager();

        juce::Array<juce::PluginDescription> descriptions;
        for (int i = firstPlugin; i < argc; ++i)
        {
            const auto file = cwd.getChildFile (argv[i]);
            const int index = file.hasFileExtension ("vst3") ? PluginFormatList::vst3Index : PluginFormatList::vstIndex;
            juce::OwnedArray<juce::PluginDescription> found;
            if (auto* format = formats.getFormat (index))
                format->findAllTypesForFile (found, file.getFullPathName());
            if (found.isEmpty())
                std::fprintf (stderr, "show_project: no plug-in in %s, left out\n", file.getFullPathName().toRawUTF8());
            else
                descriptions.add (*found.getFirst());
            for (auto* type : found)
                dataModule->getPluginManager().getKnownList().addType (*type);
        }

        // The device first: the hardware nodes have as many channels as the
        // device has, and none before it runs, so the patch below needs it.
        // The project keeps the block size it was written with; written on
        // the JACK server that will play it (JACK_DEFAULT_SERVER), it opens
        // without asking about a different one.
        auto* core = dataModule->getAudioCore();
        core->initialise (2, 2, nullptr, false);
        for (auto* type : core->getAvailableDeviceTypes())
            if (type->getTypeName() == "JACK")
                type->scanForDevices();
        core->setCurrentAudioDeviceType ("JACK", true);

        auto* router = dataModule->getRouter();
        const auto hardwareChannels = [router] {
            auto* in = router->getNodeForId (Router::hardwareInputNodeId);
            auto* out = router->getNodeForId (Router::hardwareOutputNodeId);
            return juce::jmin (in != nullptr ? in->getProcessor()->getTotalNumOutputChannels() : 0,
                               out != nullptr ? out->getProcessor()->getTotalNumInputChannels() : 0);
        };
        // JACK may report the device's connections a cycle after it opened,
        // and the device then restarts with its channels.
        for (int wait = 0; wait < 100 && hardwareChannels() < 2; ++wait)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        auto& chains = core->getChainManager();
        juce::Array<ProcessorChain*> made;
        int refused = 0;
        for (int c = 0; c < numChains && ! descriptions.isEmpty() && hardwareChannels() >= 2; ++c)
        {
            auto* chain = chains.createChain ("Chain " + juce::String (c + 1), {}, false, {}, false);
            const auto node = (juce::uint32) chain->getProcessorId();
            for (int ch = 0; ch < 2; ++ch)
            {
                refused += router->addConnection (Router::hardwareInputNodeId, node, ch, ch, 0) ? 0 : 1;
                refused += router->addConnection (node, Router::hardwareOutputNodeId, ch, ch, 0) ? 0 : 1;
            }
            made.add (chain);
        }
        if (hardwareChannels() < 2)
            std::fprintf (stderr, "show_project: the audio device has fewer than 2 inputs and 2 outputs "
                                  "(a JACK server with 2 capture and 2 playback ports must run)\n");
        else if (refused > 0)
            std::fprintf (stderr, "show_project: %d connections of the audio patch were refused\n", refused);

        int loaded = 0;
        juce::Array<PluginContainer*> slots;
        for (int s = 0; s < numSlots && ! made.isEmpty(); ++s)
        {
            auto* chain = made[s % made.size()];
            const auto& description = descriptions.getReference (s % descriptions.size());
            if (auto* slot = dataModule->getPluginSlots().loadPlugin (description, 0, false, chain))
            {
                chain->addPlugin (slot, -1);
                slots.add (slot);
                ++loaded;
            }
            else
            {
                std::fprintf (stderr, "show_project: %s did not load\n", description.name.toRawUTF8());
            }
        }

        auto globalSnapshots = std::make_unique<GlobalSnapshotList> (dataModule.get(), nullptr);
        dataModule->setGlobalSnapshotList (globalSnapshots.get());
        if (oscInPort > 0 && ! made.isEmpty() && ! slots.isEmpty())
            addShowCues (*dataModule, made, slots, *globalSnapshots, oscInPort, oscOutPort);

        const auto written = dataModule->getProject().writeProjectFile (projectFile, false);
        if (programHome != nullptr)
            dataModule->getPluginManager().saveKnownPluginList();
        if (made.isEmpty() || loaded == 0 || refused > 0 || ! written.wasOk())
        {
            std::fprintf (stderr, "show_project: no project written (%s)\n", written.getErrorMessage().toRawUTF8());
            status = 1;
        }
        else
        {
            std::printf ("show_project: %s: %d chains between the inputs and outputs, %d plug-in slots\n",
                         projectFile.getFullPathName().toRawUTF8(), made.size(), loaded);
        }

        // The controllers stop listening to the global snapshots before they go.
        dataModule->getCueListManager().clear();
        dataModule->getControllerManager()->getControllers().clear();
        dataModule->setGlobalSnapshotList (nullptr);
        globalSnapshots = nullptr;
        dataModule = nullptr;
        CommandManager::release();
    }

    if (midiPipes != nullptr)
        MidiPortSystem::install (nullptr);
    if (programHome == nullptr)
        home.deleteRecursively();
    return status;
}
