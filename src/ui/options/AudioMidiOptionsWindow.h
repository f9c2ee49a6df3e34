#pragma once

#include "ui/look/PlaceholderPanel.h"

class AudioCore;
class DataModule;
class MidiHandler;

/** The content of the "Audio & Midi Options" dialog: audio device, channels and MIDI devices.  For now a named panel. */
class AudioMidiOptionsWindow : public PlaceholderPanel
{
public:
    AudioMidiOptionsWindow (AudioCore* audioCore, MidiHandler* midiHandler, DataModule* dataModule);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMidiOptionsWindow)
};
