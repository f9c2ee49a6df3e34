// MIDI device nodes rendered by the engine's graph.
#include "engine/support/AudioThreadAllocations.h"
#include "engine/support/GraphTestSupport.h"
#include "engine/midi/MidiInputDevice.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestMidiPortSystem.h"
#include <gtest/gtest.h>

using namespace GraphTesting;

namespace
{
// Rig with one input device on node 10 and output devices on nodes 64 and 65. The ports are
// declared before the graph and the devices, so they exist when the devices are made and outlive
// the graph at destruction.
struct DeviceGraph
{
    TemporaryAppDataFolder appData;
    TestMidiPortSystem ports { { "Keys" }, { "Synth", "Drums" } };
    TestGraph graph;
    MidiInputDevice* input = new MidiInputDevice (0);
    MidiOutputDevice* routed = new MidiOutputDevice (0);
    MidiOutputDevice* notRouted = new MidiOutputDevice (1);
    juce::AudioBuffer<float> audio { 2, 256 };
    juce::MidiBuffer midi;

    DeviceGraph()
    {
        graph.setPlayConfigDetails (2, 2, 48000.0, 256);
        graph.addNode (input, 10);
        graph.addNode (routed, 64);
        graph.addNode (notRouted, 65);
        graph.prepareToPlay (48000.0, 256);
        // Room is reserved up front so that filling the block's MIDI buffer need not grow it
        // during a render.
        midi.ensureSize (4096);
    }

    // The workers stop before any member is destroyed, since they run on the graph.
    ~DeviceGraph() { graph.suspendAndStopWorkers(); }

    // Both buffers are emptied first, so nothing from the previous block is fed in again.
    void render()
    {
        audio.clear();
        midi.clear();
        graph.processBlock (audio, midi);
    }
};
} // namespace

TEST (MidiDeviceGraph, WhatArrivesAtAnInputLeavesTheOutputItIsRoutedTo)
{
    DeviceGraph rig;
    ASSERT_TRUE (rig.graph.connectMidi (10, 64));
    EXPECT_FALSE (rig.graph.connectMidi (64, 10)); // an input device takes no MIDI
    rig.graph.startWorkers();

    rig.render();
    ASSERT_EQ (rig.ports.inject (0, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)), 1);
    ASSERT_EQ (rig.ports.inject (0, juce::MidiMessage::noteOff (1, 60)), 1);
    rig.render();

    // The output's sender works outside the render call, so the test has to wait for the two
    // messages.
    ASSERT_TRUE (rig.ports.waitForSent (0, 2));
    const auto sent = rig.ports.getSent (0);
    EXPECT_TRUE (sent[0].message.isNoteOn());
    EXPECT_TRUE (sent[1].message.isNoteOff());
    EXPECT_EQ (rig.ports.getNumSent (1), 0);

    // Disabled, the input feeds the graph nothing.
    rig.input->setEnabled (false);
    rig.ports.inject (0, juce::MidiMessage::noteOn (1, 61, (juce::uint8) 100));
    rig.render();
    // Nothing should arrive, and that cannot be waited for, so the sender gets 20 ms in which a
    // wrongly passed message would show.
    juce::Thread::sleep (20);
    EXPECT_EQ (rig.ports.getNumSent (0), 2);
}

// The audio thread's part of both devices (taking the input's messages into
// the block, queueing the output's events for its sender) allocates nothing,
// also for system exclusive messages.
TEST (MidiDeviceGraph, RenderingTheDevicesAllocatesNothing)
{
    DeviceGraph rig;
    rig.graph.connectMidi (10, 64);
    rig.graph.connectMidi (10, 65);
    rig.graph.startWorkers();

    juce::uint8 payload[40] = {};
    const auto sysex = juce::MidiMessage::createSysExMessage (payload, (int) sizeof (payload));
    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);
    auto injectAndRender = [&] {
        rig.ports.inject (0, note);
        rig.ports.inject (0, sysex);
        rig.render();
    };

    // These rounds are not counted, which leaves room for one-time allocations on first use. Their
    // 4 x 2 messages add to the later 50 x 2, giving the 108 expected at each output.
    for (int i = 0; i < 4; ++i)
        injectAndRender();

    long allocations = 0;
    for (int i = 0; i < 50; ++i)
    {
        rig.ports.inject (0, note); // the MIDI thread's part, not counted
        rig.ports.inject (0, sysex);
        // Counting starts after the injections and its scope ends with the round, so only the
        // render is measured.
        ScopedAllocationCount count;
        rig.render();
        allocations += count.get();
    }
    EXPECT_EQ (allocations, 0);
    ASSERT_TRUE (rig.ports.waitForSent (0, 108));
    EXPECT_TRUE (rig.ports.waitForSent (1, 108));
}
