#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** A processor that answers the framework's editor, program and state
    questions with nothing: no tail, no editor, one unnamed program that
    cannot be changed or renamed, and no state of its own (whatever it keeps
    is stored elsewhere).

    Base is juce::AudioProcessor, or juce::AudioPluginInstance for a
    processor that stands where a plug-in may.  A subclass still says which
    MIDI it takes and gives, and overrides any answer that differs. */
template <typename Base = juce::AudioProcessor>
class PlainAudioProcessor : public Base
{
public:
    using Base::Base;

    double getTailLengthSeconds() const override;
    bool hasEditor() const override;
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
};

extern template class PlainAudioProcessor<juce::AudioProcessor>;
extern template class PlainAudioProcessor<juce::AudioPluginInstance>;
