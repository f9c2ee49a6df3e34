#include "ui/plugins/edPluginMidiRouting.h"

edPluginMidiRouting::edPluginMidiRouting (PluginWindowManager*, DataModule*, Router*) : PlaceholderPanel ("MIDI")
{
    setSize (250, 300);
}
