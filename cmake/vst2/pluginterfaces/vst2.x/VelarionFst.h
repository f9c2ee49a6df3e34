/* The VST2 interface as JUCE's host and plug-in wrapper include it: FST's
 * clean-room header, with one change.  FST declares the speaker list of
 * VstSpeakerArrangement open-ended, while JUCE allocates that struct by its
 * size and writes up to 8 speakers into it (more only when it adds room for
 * them), so a stereo arrangement would be written past the end of its heap
 * block.  Here the struct has room for 8 speakers, as JUCE expects. */
#ifndef VELARION_VST2_FST_H
#define VELARION_VST2_FST_H

#ifndef FST2VST
#define FST2VST 1
#endif

/* FST's own, open-ended struct keeps a name of its own. */
#define VstSpeakerArrangement fstOpenSpeakerArrangement
#include <pluginterfaces/fst/fst.h>
#undef VstSpeakerArrangement

typedef struct VstSpeakerArrangement
{
    int type;
    int numChannels;
    VstSpeakerProperties speakers[8];
} VstSpeakerArrangement;

#endif
