/*
 * Holds one process-wide pointer to the installed port system; get falls back to an ALSA one,
 * built on the first call that finds nothing installed.
 */
#include "engine/midi/MidiPortSystem.h"
#include "engine/midi/AlsaMidiPortSystem.h"
#include <atomic>

namespace
{
std::atomic<MidiPortSystem*> installedSystem { nullptr };
}

int MidiPortSystem::findInputIndex (const juce::String& name)
{
    return getInputNames().indexOf (name);
}

int MidiPortSystem::findOutputIndex (const juce::String& name)
{
    return getOutputNames().indexOf (name);
}

MidiPortSystem& MidiPortSystem::get()
{
    if (auto* system = installedSystem.load())
        return *system;

    static AlsaMidiPortSystem alsa;
    return alsa;
}

void MidiPortSystem::install (MidiPortSystem* system)
{
    installedSystem.store (system);
}
