// Where the test plug-ins are built and how tests load them (through the
// program's own format list).  See CMakeLists.txt beside this file.
#pragma once

#include "engine/PluginFormatList.h"
#include "support/TestHelpers.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>

namespace TestPlugins
{
inline const juce::StringArray& names()
{
    static const juce::StringArray all { "VelarionTestGain", "VelarionTestTranspose", "VelarionTestLatency",
                                         "VelarionTestSynth", "VelarionTestCrash" };
    return all;
}

/** The folder of the VST3 bundles, and of the VST2 files. */
inline juce::File vst3Folder() { return TestHelpers::buildFolder().getChildFile ("tests/plugins/vst3"); }
inline juce::File vstFolder() { return TestHelpers::buildFolder().getChildFile ("tests/plugins/vst"); }

/** The file of a test plug-in in one format (PluginFormatList::vstIndex or
    vst3Index): "<name>.so" or the bundle "<name>.vst3". */
inline juce::File file (int formatIndex, const juce::String& name)
{
    return formatIndex == PluginFormatList::vst3Index ? vst3Folder().getChildFile (name + ".vst3")
                                                      : vstFolder().getChildFile (name + ".so");
}

/** The description of a test plug-in as its format reads it (this loads
    the plug-in: never call it for the crashing one in a test process). */
inline std::unique_ptr<juce::PluginDescription> describe (juce::AudioPluginFormatManager& formats,
                                                          int formatIndex, const juce::String& name)
{
    juce::OwnedArray<juce::PluginDescription> found;
    if (auto* format = formats.getFormat (formatIndex))
        format->findAllTypesForFile (found, file (formatIndex, name).getFullPathName());
    if (found.isEmpty())
        return {};
    return std::make_unique<juce::PluginDescription> (*found.getFirst());
}

/** A new instance of a test plug-in, prepared for nothing yet. */
inline std::unique_ptr<juce::AudioPluginInstance> create (juce::AudioPluginFormatManager& formats, int formatIndex,
                                                          const juce::String& name, double sampleRate,
                                                          int blockSize, juce::String& error)
{
    auto description = describe (formats, formatIndex, name);
    if (description == nullptr)
    {
        error = "no plug-in found in " + file (formatIndex, name).getFullPathName();
        return {};
    }
    return formats.createPluginInstance (*description, sampleRate, blockSize, error);
}

/** Finds a parameter by its name (a hosted VST3 has an extra "Bypass"). */
inline juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& processor, const juce::String& name)
{
    for (auto* parameter : processor.getParameters())
        if (parameter->getName (100) == name)
            return parameter;
    return nullptr;
}
} // namespace TestPlugins
