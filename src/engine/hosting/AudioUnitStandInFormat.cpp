/*
 * Answers for a format that never loads a plug-in: identifiers are judged by their text alone, and
 * a creation request gets its error through the callback before the call returns.
 */
#include "engine/hosting/AudioUnitStandInFormat.h"

juce::String AudioUnitStandInFormat::getUnavailableMessage()
{
    return TRANS ("Audio Unit plug-ins cannot be loaded on this system");
}

bool AudioUnitStandInFormat::fileMightContainThisPluginType (const juce::String& fileOrIdentifier)
{
    return fileOrIdentifier.startsWith (getFormatName() + ":");
}

juce::String AudioUnitStandInFormat::getNameOfPluginFromIdentifier (const juce::String& fileOrIdentifier)
{
    // Text without a "/" comes back whole; "AudioUnit:Synths/abc" gives "abc".
    return fileOrIdentifier.fromLastOccurrenceOf ("/", false, false);
}

void AudioUnitStandInFormat::createPluginInstance (const juce::PluginDescription&, double, int,
                                                   PluginCreationCallback callback)
{
    callback (nullptr, getUnavailableMessage());
}
