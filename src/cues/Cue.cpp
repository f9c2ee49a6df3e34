/*
 * Fixes the type id and empties weak references before members die.
 */
#include "cues/Cue.h"

Cue::Cue (int typeId) : cueTypeId (typeId) {}

Cue::~Cue()
{
    masterReference.clear();
}
