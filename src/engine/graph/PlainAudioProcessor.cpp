/*
 * Keeps the template's member bodies out of the header, each a constant or an empty body, and
 * compiles them for the two base classes in use.
 */
#include "engine/graph/PlainAudioProcessor.h"

template <typename Base>
double PlainAudioProcessor<Base>::getTailLengthSeconds() const { return 0.0; }

template <typename Base>
bool PlainAudioProcessor<Base>::hasEditor() const { return false; }

template <typename Base>
juce::AudioProcessorEditor* PlainAudioProcessor<Base>::createEditor() { return nullptr; }

// One program and not none, so that the index 0 from getCurrentProgram stays within range.
template <typename Base>
int PlainAudioProcessor<Base>::getNumPrograms() { return 1; }

template <typename Base>
int PlainAudioProcessor<Base>::getCurrentProgram() { return 0; }

template <typename Base>
void PlainAudioProcessor<Base>::setCurrentProgram (int) {}

template <typename Base>
const juce::String PlainAudioProcessor<Base>::getProgramName (int) { return {}; }

template <typename Base>
void PlainAudioProcessor<Base>::changeProgramName (int, const juce::String&) {}

template <typename Base>
void PlainAudioProcessor<Base>::getStateInformation (juce::MemoryBlock&) {}

template <typename Base>
void PlainAudioProcessor<Base>::setStateInformation (const void*, int) {}

// The bodies are visible only here, so another Base needs its own instantiation beside these, or
// its users fail to link.
template class PlainAudioProcessor<juce::AudioProcessor>;
template class PlainAudioProcessor<juce::AudioPluginInstance>;
