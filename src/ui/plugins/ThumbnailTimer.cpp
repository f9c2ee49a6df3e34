/*
 * Passes the plug-in to the library's thumbnail capture when the timer fires.
 */
#include "ui/plugins/ThumbnailTimer.h"
#include "engine/hosting/PluginContainer.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"

ThumbnailTimer::ThumbnailTimer (PluginContainer* p) : plugin (p) {}

ThumbnailTimer::~ThumbnailTimer()
{
    stopTimer();
}

void ThumbnailTimer::timerCallback()
{
    // A juce::Timer repeats until stopped, so this makes it fire once per start.
    stopTimer();
    if (auto* slot = plugin.get())
        if (auto* module = DataModule::fromHost (slot->getOwner()))
            module->getPluginManager().captureThumbnail (slot);
}
