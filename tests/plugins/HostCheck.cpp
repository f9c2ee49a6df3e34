// Loads one plug-in file through the program's format list, prepares it and
// runs audio and MIDI through it, then releases it.  Run under a memory
// checker by the tests.  Exit status 0 on success; 2 on bad arguments; 3
// when the plug-in cannot be loaded.
//
//   velarion_plugin_host_check <VST|VST3> <plug-in file>
#include "engine/hosting/PluginFormatList.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::cerr << "usage: velarion_plugin_host_check <VST|VST3> <plug-in file>\n";
        return 2;
    }

    // Declared before the format list and the plug-in, so it is destroyed after both.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::AudioPluginFormatManager formats;
    PluginFormatList::addFormatsTo (formats);

    const int index = PluginFormatList::getIndexOfFormat (argv[1]);
    auto* format = formats.getFormat (index);
    if (format == nullptr)
    {
        std::cerr << "unknown format " << argv[1] << "\n";
        return 2;
    }

    juce::OwnedArray<juce::PluginDescription> found;
    // A relative argument is resolved against the working directory; an absolute one is taken as
    // it stands.
    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (argv[2]));
    format->findAllTypesForFile (found, file.getFullPathName());
    if (found.isEmpty())
    {
        std::cerr << "no plug-in in " << argv[2] << "\n";
        return 3;
    }

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    juce::String error;
    auto plugin = formats.createPluginInstance (*found.getFirst(), sampleRate, blockSize, error);
    if (plugin == nullptr)
    {
        std::cerr << "cannot load " << argv[2] << ": " << error << "\n";
        return 3;
    }

    plugin->enableAllBuses();
    plugin->prepareToPlay (sampleRate, blockSize);

    // Audio is processed in place, so the buffer needs the larger of the two channel counts: 0 in
    // and 2 out gives 2 channels.
    juce::AudioBuffer<float> buffer (juce::jmax (plugin->getTotalNumInputChannels(),
                                                 plugin->getTotalNumOutputChannels()),
                                     blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 8; ++block)
    {
        // Refilled for every block because the plug-in overwrites its input; counting from block *
        // blockSize keeps the sine continuous, so block 2 starts at sample 512.
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (ch, i, std::sin ((float) (block * blockSize + i) * 0.05f) * 0.5f);
        // The plug-in may leave its own MIDI output here, which would otherwise be fed back as
        // input.
        midi.clear();
        if (block == 1)
            midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 10);
        // Offsets count from the start of the block: the note starts at 256 + 10 = 266 and ends at
        // 1280 + 20 = 1300, so it is held across block boundaries.
        if (block == 5)
            midi.addEvent (juce::MidiMessage::noteOff (1, 60), 20);
        plugin->processBlock (buffer, midi);
    }

    plugin->releaseResources();
    std::cout << plugin->getName() << " ran; latency " << plugin->getLatencySamples() << "\n";
    // Deletes the instance while the format list and JUCE are still alive; its name and latency
    // must be read before this.
    plugin.reset();
    return 0;
}
