#include "ui/plugins/PluginPresetComponent.h"

PluginPresetComponent::PluginPresetComponent (PluginWindowManager*, DataModule*) : PlaceholderPanel ("Plugin Presets")
{
    setSize (250, 300);
}
