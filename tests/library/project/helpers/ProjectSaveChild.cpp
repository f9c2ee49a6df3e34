// A program for the test that kills a save in the middle: it builds a large
// project (a long description and many cue lists) and saves it again and
// again to the file it is given, each time with a new numbered marker, until
// it is killed.  It writes the ready file just before its first save.
//
//     ProjectSaveChild <project file> <marker> <ready file>
#include "cues/list/CueListManager.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "library/project/VrProject.h"
#include <juce_events/juce_events.h>
#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 4)
    {
        std::cerr << "usage: ProjectSaveChild <project file> <marker> <ready file>\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    const juce::File target (juce::String::fromUTF8 (argv[1]));
    const auto marker = juce::String::fromUTF8 (argv[2]);
    const juce::File ready (juce::String::fromUTF8 (argv[3]));

    DataModule::Ptr dataModule = new DataModule (std::make_unique<PluginManager>());
    auto& project = dataModule->getProject();
    for (int i = 0; i < 200; ++i)
        dataModule->getCueListManager().addNewCueList();

    const auto padding = juce::String::repeatedString ("0123456789", 400000);
    for (int round = 0;; ++round)
    {
        project.setDescription (marker + " " + juce::String (round) + " " + padding);
        if (round == 0 && ! ready.replaceWithText ("saving"))
            return 3;
        if (project.doSaveProject (target, false, false).failed())
            return 4;
    }
}
