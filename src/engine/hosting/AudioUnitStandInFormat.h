#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Stands in for the Audio Unit plug-in format, which does not exist on
    Linux.  It keeps the format's name "AudioUnit" and claims Audio Unit
    identifiers ("AudioUnit:..."), so that descriptions of such plug-ins in
    the known-plug-in list and in projects load, are kept, and show as
    missing when the program tries to create them.  It finds nothing when
    scanning and creates nothing. */
class AudioUnitStandInFormat : public juce::AudioPluginFormat
{
public:
    static juce::String getFormatName() { return "AudioUnit"; }

    /** The error text given when a plug-in of this format is asked for. */
    static juce::String getUnavailableMessage();

    juce::String getName() const override { return getFormatName(); }

    void findAllTypesForFile (juce::OwnedArray<juce::PluginDescription>&, const juce::String&) override {}
    bool fileMightContainThisPluginType (const juce::String& fileOrIdentifier) override;
    juce::String getNameOfPluginFromIdentifier (const juce::String& fileOrIdentifier) override;
    bool pluginNeedsRescanning (const juce::PluginDescription&) override { return false; }

    /** True: whether an Audio Unit is installed cannot be told here, and
        the stored description is not thrown away. */
    bool doesPluginStillExist (const juce::PluginDescription&) override { return true; }

    /** False: there is nothing to scan for, so no scan of this format is
        offered. */
    bool canScanForPlugins() const override { return false; }
    bool isTrivialToScan() const override { return true; }
    juce::StringArray searchPathsForPlugins (const juce::FileSearchPath&, bool, bool) override { return {}; }
    juce::FileSearchPath getDefaultLocationsToSearch() override { return {}; }
    bool requiresUnblockedMessageThreadDuringCreation (const juce::PluginDescription&) const override
    {
        return false;
    }

private:
    void createPluginInstance (const juce::PluginDescription&, double, int, PluginCreationCallback) override;
};
