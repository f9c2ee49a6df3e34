#include "ui/plugins/edPluginAudioRouting.h"

edPluginAudioRouting::edPluginAudioRouting (PluginWindowManager*, DataModule*) : PlaceholderPanel ("Audio")
{
    setSize (250, 300);
}
