/* Forwards to FST's VST2 interface with the speaker-arrangement size that
 * JUCE relies on (see VelarionFst.h). */
#pragma once
#include "VelarionFst.h"
