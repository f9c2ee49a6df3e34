/*
 * Assembles the four tabs of the options dialog from the engine parts it is given. A page is built
 * only if its part exists; otherwise a blank component takes its place, so the tab order and count
 * stay the same.
 */
#include "ui/options/AudioMidiOptionsWindow.h"
#include "ui/options/AudioChannelOptionsComp.h"
#include "ui/options/AudioHardwareOptionsComp.h"
#include "ui/options/DefaultPatchOptions.h"
#include "ui/options/MidiOptionsComponent.h"

AudioMidiOptionsWindow::AudioMidiOptionsWindow (AudioCore* audioCore, MidiHandler* midiHandler, DataModule* dataModule)
{
    getTabs().setTabBarDepth (tabBarDepth);

    // The null test comes before the dereference, so the page constructors can take references.
    auto pageOrEmpty = [] (auto* part, auto make) -> juce::Component*
    {
        return part != nullptr ? make (*part) : new juce::Component();
    };

    addPage (TRANS ("Audio Device Settings"),
             pageOrEmpty (audioCore, [] (AudioCore& c) -> juce::Component* { return new AudioHardwareOptionsComp (c); }));
    addPage (TRANS ("Audio Inputs & Outputs"),
             pageOrEmpty (audioCore, [] (AudioCore& c) -> juce::Component* { return new AudioChannelOptionsComp (c); }));
    addPage (TRANS ("MIDI Devices"),
             pageOrEmpty (midiHandler, [] (MidiHandler& m) -> juce::Component* { return new MidiOptionsComponent (m); }));
    addPage (TRANS ("Default Audio & Midi Patch"),
             pageOrEmpty (dataModule, [] (DataModule& d) -> juce::Component* { return new DefaultPatchOptions (d); }));

    // Selected once the pages have been added, since the index needs an existing tab.
    getTabs().setCurrentTabIndex (0, true);
    setSize (720, 700);
}
