// Writes the show project that bench/show-soak.sh plays: six chains
// between the hardware inputs and outputs (stereo), and 21 plug-in slots
// dealt over them in turns (4, 4, 4, 3, 3, 3), the given plug-in files taken
// in turn.  Any VST (.so) or VST3 (.vst3) file will do; the script gives
// Debian's where they are installed, else the test plug-ins.
//
//     show_project <project.rack2> <plug-in file>...
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginFormatList.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "library/plugins/PluginSlots.h"
#include "library/project/VrProject.h"
#include "ui/commands/CommandManager.h"
#include <cstdio>
#include <cstdlib>

namespace
{
constexpr int numChains = 6;
constexpr int numSlots = 21;
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: show_project <project.rack2> <plug-in file>...\n");
        return 2;
    }

    const auto home = juce::File::createTempFile ("show_project");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        const auto cwd = juce::File::getCurrentWorkingDirectory();
        const auto projectFile = cwd.getChildFile (argv[1]);

        DataModule::Ptr dataModule = new DataModule (std::make_unique<PluginManager> (juce::File(), juce::File()));
        auto& formats = dataModule->getPluginManager().getFormatManager();

        juce::Array<juce::PluginDescription> descriptions;
        for (int i = 2; i < argc; ++i)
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
        }

        auto& chains = dataModule->getAudioCore()->getChainManager();
        auto* router = dataModule->getRouter();
        juce::Array<ProcessorChain*> made;
        for (int c = 0; c < numChains && ! descriptions.isEmpty(); ++c)
        {
            auto* chain = chains.createChain ("Chain " + juce::String (c + 1), {}, false, {}, false);
            const auto node = (juce::uint32) chain->getProcessorId();
            for (int ch = 0; ch < 2; ++ch)
            {
                router->addConnection (Router::hardwareInputNodeId, node, ch, ch, 0);
                router->addConnection (node, Router::hardwareOutputNodeId, ch, ch, 0);
            }
            made.add (chain);
        }

        int loaded = 0;
        for (int s = 0; s < numSlots && ! made.isEmpty(); ++s)
        {
            auto* chain = made[s % made.size()];
            const auto& description = descriptions.getReference (s % descriptions.size());
            if (auto* slot = dataModule->getPluginSlots().loadPlugin (description, 0, false, chain))
            {
                chain->addPlugin (slot, -1);
                ++loaded;
            }
            else
            {
                std::fprintf (stderr, "show_project: %s did not load\n", description.name.toRawUTF8());
            }
        }

        const auto written = dataModule->getProject().writeProjectFile (projectFile, false);
        if (made.isEmpty() || loaded == 0 || ! written.wasOk())
        {
            std::fprintf (stderr, "show_project: no project written (%s)\n", written.getErrorMessage().toRawUTF8());
            status = 1;
        }
        else
        {
            std::printf ("show_project: %s: %d chains, %d plug-in slots\n", projectFile.getFullPathName().toRawUTF8(),
                         made.size(), loaded);
        }

        dataModule = nullptr;
        CommandManager::release();
    }

    home.deleteRecursively();
    return status;
}
