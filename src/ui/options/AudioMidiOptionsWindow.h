#pragma once

#include "ui/options/OptionsDialog.h"

class AudioCore;
class DataModule;
class MidiHandler;

/** The content of the "Audio & Midi Options" dialog, 720 x 700: the tabs
    "Audio Device Settings", "Audio Inputs & Outputs", "MIDI Devices" and
    "Default Audio & Midi Patch".  Every page writes its changes at once;
    "OK" only closes.  Pages that need an engine part that is missing are
    left empty. */
class AudioMidiOptionsWindow : public OptionsDialog
{
public:
    AudioMidiOptionsWindow (AudioCore* audioCore, MidiHandler* midiHandler, DataModule* dataModule);

    static constexpr int tabBarDepth = 180;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioMidiOptionsWindow)
};
