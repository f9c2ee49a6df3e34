#pragma once

#include <juce_events/juce_events.h>

class PluginContainer;

/** Asks the plug-in library, once, for a thumbnail of a plug-in's editor a
    while after its window opened (the library makes one only when none
    exists yet and the editor is open).  Holds the plug-in weakly: a plug-in
    that went away in the meantime is left alone.  Message thread only. */
class ThumbnailTimer : public juce::Timer
{
public:
    explicit ThumbnailTimer (PluginContainer* plugin);
    ~ThumbnailTimer() override;

    /** How long after the window opened the picture is taken. */
    static constexpr int delayMs = 1200;

    void timerCallback() override;

private:
    juce::WeakReference<PluginContainer> plugin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ThumbnailTimer)
};
