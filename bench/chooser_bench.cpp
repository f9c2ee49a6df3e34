// Opens the plug-in chooser over 2,000 and 20,000 known plug-in types (made
// in code: 40 vendors, 12 categories, 250 folders) and types two searches
// into it, one letter at a time, in text and in thumbnail view.  For each
// it prints the time to open (build the chooser at 1000 x 700, apply the
// view, run one turn of the message loop and paint it) and the time per
// keystroke from the key to the painted result (the rebuilt tree, one turn
// of the message loop for the tree view's layout, one painted frame of the
// whole chooser): median, 95th percentile and worst, over the searches
// typed several times.  A frame at 60 Hz lasts 16.7 ms: the goal is the
// 95th percentile of keystrokes within one frame with 20,000 types, in
// either view; the program fails when it is missed.
//
// The program runs in a temporary home folder, so neither settings nor
// thumbnails of the user are touched; no thumbnail files exist, so cells
// paint their placeholders.  One type in a hundred is hidden
// ("HiddenPlugins.xml"), as a musician hides the odd one.
//
//     chooser_bench [--quick] [--types <2000|20000>] [--view <text|thumbnails>]

#include "BenchSupport.h"
#include "base/AppData.h"
#include "library/plugins/PluginManager.h"
#include "ui/plugins/PluginMenuComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace
{
/** One frame at 60 Hz: the goal for the 95th percentile of keystrokes. */
constexpr double keystrokeGoalMs = 16.7;

double nowMs()
{
    using namespace std::chrono;
    return duration<double, std::milli> (steady_clock::now().time_since_epoch()).count();
}

const char* const words[] = { "Reverb", "Delay", "Compressor", "Limiter", "Chorus", "Phaser", "Flanger",
                              "Equalizer", "Saturator", "Synth", "Sampler", "Gate", "Tape", "Echo",
                              "Shimmer", "Vintage", "Bus", "Drum", "Vocal", "Master" };

juce::Array<juce::PluginDescription> makeTypes (int count)
{
    juce::Array<juce::PluginDescription> types;
    juce::Random random (4711);
    for (int i = 0; i < count; ++i)
    {
        juce::PluginDescription type;
        const juce::String name = juce::String (words[random.nextInt (20)]) + " " + words[random.nextInt (20)] + " "
                                  + juce::String (i);
        type.name = type.descriptiveName = name;
        type.manufacturerName = "Vendor " + juce::String (i % 40);
        type.category = words[i % 12];
        type.pluginFormatName = i % 3 == 0 ? "VST" : "VST3";
        type.fileOrIdentifier = "/opt/plugins/folder" + juce::String (i % 250) + "/" + name + ".so";
        type.uniqueId = type.deprecatedUid = i + 1;
        types.add (type);
    }
    return types;
}

/** Writes "HiddenPlugins.xml" as the plug-in list window does. */
void writeHiddenList (const juce::StringArray& ids)
{
    juce::XmlElement root ("HiddenPlugins");
    for (const auto& id : ids)
        root.createNewChildElement ("plugin")->setAttribute ("plugid", id);
    root.writeTo (getAppDataFile (PluginManager::hiddenPluginsFileName));
}

void pump() { juce::MessageManager::getInstance()->runDispatchLoopUntil (1); }

void paintFrame (juce::Component& component)
{
    const auto frame = component.createComponentSnapshot (component.getLocalBounds());
    (void) frame;
}

struct Row
{
    double openMs;
    std::vector<double> keystrokeMs;
};

Row measure (PluginManager& manager, bool thumbnails, const juce::StringArray& searches, int rounds)
{
    Row row;
    const double start = nowMs();
    PluginMenuComponent chooser (&manager);
    chooser.setSize (1000, 700);
    chooser.getSortSelector().setSelectedItemIndex (1, juce::sendNotificationSync);
    chooser.getViewSelector().setSelectedItemIndex (thumbnails ? 1 : 0, juce::sendNotificationSync);
    pump();
    paintFrame (chooser);
    row.openMs = nowMs() - start;

    auto& field = chooser.getSearchField();
    for (int round = 0; round < rounds; ++round)
    for (const auto& search : searches)
    {
        for (int length = 1; length <= search.length(); ++length)
        {
            const double keyDown = nowMs();
            field.setText (search.substring (0, length), false);
            chooser.getTree().textEditorTextChanged (field);
            pump();
            paintFrame (chooser);
            row.keystrokeMs.push_back (nowMs() - keyDown);
        }
        field.setText ({}, false);
        chooser.getTree().textEditorTextChanged (field);
        pump();
    }
    return row;
}
} // namespace

int main (int argc, char** argv)
{
    bool quick = false;
    int onlyCount = 0, onlyView = -1;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String arg (argv[i]);
        if (arg == "--quick")
            quick = true;
        else if (arg == "--types" && i + 1 < argc)
            onlyCount = juce::String (argv[++i]).getIntValue();
        else if (arg == "--view" && i + 1 < argc)
            onlyView = juce::String (argv[++i]) == "thumbnails" ? 1 : 0;
    }
    int status = 0;

    // A home of its own: settings, hidden list and thumbnails stay apart.
    const auto home = juce::File::createTempFile ("chooser_bench");
    home.createDirectory();
    setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);

    {
        juce::ScopedJuceInitialiser_GUI gui;
        const juce::StringArray searches { "reverb", "echo 1" };
        const int rounds = quick ? 2 : 5;
        Goals goals;

        std::printf ("plug-in chooser: open and type (ms; 60 Hz frame = 16.7 ms), the searches typed %d times\n", rounds);
        std::printf ("%8s  %-10s  %8s  %10s  %10s  %10s  %6s\n", "types", "view", "open", "key median", "key p95",
                     "key worst", "keys");

        for (int count : { 2000, 20000 })
        {
            if ((quick && count > 2000) || (onlyCount != 0 && count != onlyCount))
                continue;

            PluginManager manager { juce::File(), juce::File() };
            const auto types = makeTypes (count);
            for (const auto& type : types)
                manager.getKnownList().addType (type);
            juce::StringArray hidden;
            for (int i = 0; i < types.size(); i += 100)
                hidden.add (types.getReference (i).fileOrIdentifier);
            writeHiddenList (hidden);
            manager.getKnownList().dispatchPendingMessages();

            for (bool thumbnails : { false, true })
            {
                if (onlyView >= 0 && thumbnails != (onlyView == 1))
                    continue;

                const auto row = measure (manager, thumbnails, searches, rounds);
                const double p95 = percentile (row.keystrokeMs, 0.95);
                std::printf ("%8d  %-10s  %8.1f  %10.2f  %10.2f  %10.2f  %6d\n", count, thumbnails ? "thumbnails" : "text",
                             row.openMs, percentile (row.keystrokeMs, 0.5), p95, percentile (row.keystrokeMs, 1.0),
                             (int) row.keystrokeMs.size());
                if (count == 20000)
                    goals.atMost (juce::String ("keystroke with 20000 types, ") + (thumbnails ? "thumbnails" : "text")
                                      + " view, ms",
                                  p95, keystrokeGoalMs, "95th percentile of " + juce::String ((int) row.keystrokeMs.size())
                                                            + " keys");
                std::fflush (stdout);
            }
        }

        status = goals.report ("chooser_bench");
    }

    home.deleteRecursively();
    return status;
}
