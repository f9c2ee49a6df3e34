#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The plug-in formats of Velarion and Tamblin, in the order both programs
    rely on: the index of a format is its position in the format manager,
    the scan menu's item ids are 10 + index, and Tamblin's command line
    names the format ("scan" + name). */
class PluginFormatList
{
public:
    enum Index
    {
        audioUnitIndex = 0, // stand-in: finds and loads nothing on Linux
        vstIndex = 1,       // VST2
        vst3Index = 2,
        numFormats = 3
    };

    /** Adds the formats, in index order, to an empty format manager. */
    static void addFormatsTo (juce::AudioPluginFormatManager& manager);

    /** The format name at an index ("AudioUnit", "VST", "VST3"), empty
        outside 0 to 2. */
    static juce::String getFormatName (int index);

    /** The index of a format name, -1 when unknown. */
    static int getIndexOfFormat (const juce::String& formatName);

    /** The default folders of a format, those of the format itself; for VST
        without a VST_PATH variable also the folders where Linux
        distributions put VST2 plug-ins ("lxvst"). */
    static juce::FileSearchPath getDefaultFolders (juce::AudioPluginFormat& format);
};
