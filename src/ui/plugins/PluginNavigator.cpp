#include "ui/plugins/PluginNavigator.h"

PluginNavigator::PluginNavigator (PluginWindowManager*, DataModule*) : PlaceholderPanel ("Navigator")
{
    setSize (260, 200);
}
