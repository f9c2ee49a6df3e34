// Opens and closes a hosted plug-in's editor again and again, and prints
// what the process holds after each cycle: its resident memory and its open
// sockets (every X connection is one; nothing else here opens sockets).
// Two hosts take turns on the same plug-in, in one run:
//
//   - a bare JUCE host: the plug-in instance, its editor made by
//     createEditorIfNeeded in a DocumentWindow, deleted with the window,
//     nothing of the program around it;
//   - the program's plug-in window (PluginWindow, with its header and
//     thumbnail timer) on a slot that hosts a second instance.
//
// What grows in both is the plug-in's (or the framework's); what grows only
// in the program's window is the program's.  Run it under xvfb-run -a:
//
//     editor_bench <plug-in file (.so or .vst3)> [cycles (default 15)]
#include "engine/hosting/PluginContainer.h"
#include "engine/hosting/PluginFormatList.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "ui/plugins/PluginWindow.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/commands/CommandManager.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <X11/Xlib.h>

namespace
{
int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

/** What the process holds now. */
struct Held
{
    double residentMB = 0;
    int sockets = 0;

    static Held now()
    {
        Held held;
        if (auto* statm = std::fopen ("/proc/self/statm", "r"))
        {
            long size = 0, resident = 0;
            if (std::fscanf (statm, "%ld %ld", &size, &resident) == 2)
                held.residentMB = (double) resident * (double) sysconf (_SC_PAGESIZE) / (1024.0 * 1024.0);
            std::fclose (statm);
        }

        if (auto* fds = opendir ("/proc/self/fd"))
        {
            while (auto* entry = readdir (fds))
            {
                struct stat info {};
                if (entry->d_name[0] != '.' && fstatat (dirfd (fds), entry->d_name, &info, 0) == 0 && S_ISSOCK (info.st_mode))
                    ++held.sockets;
            }
            closedir (fds);
        }
        return held;
    }
};

/** The bare JUCE host's window: the editor as its content. */
struct BareWindow : juce::DocumentWindow
{
    explicit BareWindow (juce::AudioProcessorEditor* editor)
        : juce::DocumentWindow ("editor", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (editor, true);
        setVisible (true);
    }
};

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormatManager& formats, const juce::File& file,
                                                 juce::PluginDescription& description)
{
    const int index = file.hasFileExtension ("vst3") ? PluginFormatList::vst3Index : PluginFormatList::vstIndex;
    juce::OwnedArray<juce::PluginDescription> found;
    if (auto* format = formats.getFormat (index))
        format->findAllTypesForFile (found, file.getFullPathName());
    if (found.isEmpty())
        return {};

    juce::String error;
    description = *found.getFirst();
    auto instance = formats.createPluginInstance (description, 48000.0, 256, error);
    if (instance == nullptr)
        std::fprintf (stderr, "editor_bench: %s\n", error.toRawUTF8());
    return instance;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: editor_bench <plug-in file> [cycles]\n");
        return 2;
    }
    const juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    const int cycles = argc > 2 ? juce::jmax (1, std::atoi (argv[2])) : 15;

    const auto home = juce::File::createTempFile ("editor_bench");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    XInitThreads();
    XSetErrorHandler (ignoreXErrors);

    int status = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        juce::AudioPluginFormatManager formats;
        PluginFormatList::addFormatsTo (formats);

        juce::PluginDescription description;
        auto bare = load (formats, file, description);
        DataModule::Ptr dataModule = new DataModule (std::make_unique<PluginManager> (juce::File(), juce::File()));
        auto hosted = load (formats, file, description);
        if (bare == nullptr || hosted == nullptr || ! bare->hasEditor())
        {
            std::fprintf (stderr, "editor_bench: no plug-in with an editor in %s\n", file.getFullPathName().toRawUTF8());
            status = 1;
        }
        else
        {
            auto slot = std::make_unique<PluginContainer> (std::move (hosted), dataModule.get(), description);
            PluginWindowManager windows (dataModule.get());

            // One cycle of each first: libraries and caches the first editor
            // loads stay, and are not a cycle's.
            auto openBare = [&]
            {
                auto window = std::make_unique<BareWindow> (bare->createEditorIfNeeded());
                pump (700);
                window.reset();
                pump (300);
            };
            auto openProgram = [&]
            {
                auto window = std::make_unique<PluginWindow> (slot.get(), &windows);
                pump (700);
                window.reset();
                pump (300);
            };
            openBare();
            openProgram();

            std::printf ("editor_bench: %s, %d cycles of opening and closing the editor\n",
                         file.getFullPathName().toRawUTF8(), cycles);
            std::printf ("%-6s %16s %16s %16s %16s\n", "cycle", "bare JUCE MB", "bare sockets", "program MB", "program sockets");
            const auto start = Held::now();
            double bareMB = 0, programMB = 0;
            int bareSockets = 0, programSockets = 0;
            for (int cycle = 1; cycle <= cycles; ++cycle)
            {
                // Each host's growth over its own half of the cycle.
                auto before = Held::now();
                openBare();
                auto after = Held::now();
                bareMB += after.residentMB - before.residentMB;
                bareSockets += after.sockets - before.sockets;

                before = after;
                openProgram();
                after = Held::now();
                programMB += after.residentMB - before.residentMB;
                programSockets += after.sockets - before.sockets;

                std::printf ("%-6d %16.1f %16d %16.1f %16d\n", cycle, bareMB, bareSockets, programMB, programSockets);
                std::fflush (stdout);
            }
            const auto end = Held::now();
            std::printf ("per cycle: bare JUCE host %.2f MB and %.2f sockets, the program's window %.2f MB and %.2f "
                         "sockets (the process: %.1f MB and %d sockets more after all cycles)\n",
                         bareMB / cycles, (double) bareSockets / cycles, programMB / cycles, (double) programSockets / cycles,
                         end.residentMB - start.residentMB, end.sockets - start.sockets);
            slot.reset();
        }

        bare.reset();
        CommandManager::release();
    }

    home.deleteRecursively();
    return status;
}
