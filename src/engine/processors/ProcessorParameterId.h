#pragma once

/** The parameter ids that every processor offers to controller maps.
    Plug-in parameters use their parameter index, always below these. */
struct ProcessorParameterId
{
    enum : int
    {
        processingStateGroup = -1, // "Processing State", the group node holding the ids below
        enableProcessing = 0x3000, // "Enable Processing", on/off
        bypassProcessing = 0x3001, // "Bypass Processing", on/off
        audioMute = 0x3002,        // "Audio Mute", on/off
        midiMute = 0x3003,         // "Midi Mute", on/off
        inputGain = 0x3004,        // "Input Gain", continuous: control value = linear gain x 0.25
        outputGain = 0x3005,       // "Output Gain", continuous: control value = linear gain x 0.25
        isolate = 0x3006,          // "Isolate", on/off
        select = 0x3007,           // "Select", action: makes the processor the selected one
        pflSolo = 0x3008           // "PFL/Solo", on/off; offered by chains only
    };

    /** The control value of a gain is the linear gain x 0.25: 0..1 stands for 0..4. */
    static constexpr float gainToControl = 0.25f;
};
