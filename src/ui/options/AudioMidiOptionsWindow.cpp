#include "ui/options/AudioMidiOptionsWindow.h"

AudioMidiOptionsWindow::AudioMidiOptionsWindow (AudioCore*, MidiHandler*, DataModule*) : PlaceholderPanel ("Audio & Midi Options")
{
    setSize (600, 400);
}
