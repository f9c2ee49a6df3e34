/*
 * Clears the weak references on destruction, so a learn target still holding one reads null.
 */
#include "engine/midi/MidiLearnIndicator.h"

MidiLearnIndicator::MidiLearnIndicator() = default;

MidiLearnIndicator::~MidiLearnIndicator()
{
    masterReference.clear();
}
