// The least a JUCE window costs: one empty window of 1200 x 800 shown on
// the X display, at the program's frame rate (WindowFrameRate), nothing
// else.  bench/idle-cpu.sh runs it beside Velarion on the same display, so
// that Velarion's idle load can be read against what the framework's window
// pays by itself (its frame timer wakes the timer and message threads on
// every frame).
//
// With the argument "audio" it also plays an empty AudioProcessorGraph (2
// inputs wired to 2 outputs) through JUCE's own JACK device and
// AudioProcessorPlayer: what the framework's audio path costs on its own
// at every block, for reading Velarion's audio thread against.  With
// "device" it opens JUCE's JACK device alone (2 in, 2 out) with a callback
// that only silences the outputs: the device layer's own cost.
#include "ui/look/WindowFrameRate.h"
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <X11/Xlib.h>
#include <cstring>
#include <iostream>
#include <memory>

// A bare X server answers some of the framework's requests with errors;
// outside an application the framework does not catch them.
static int ignoreXErrors (Display*, XErrorEvent*) { return 0; }

namespace
{
struct EmptyGraphPlayer
{
    EmptyGraphPlayer()
    {
        using IO = juce::AudioProcessorGraph::AudioGraphIOProcessor;
        const auto in = graph.addNode (std::make_unique<IO> (IO::audioInputNode));
        const auto out = graph.addNode (std::make_unique<IO> (IO::audioOutputNode));
        for (int ch = 0; ch < 2; ++ch)
            graph.addConnection ({ { in->nodeID, ch }, { out->nodeID, ch } });

        devices.setCurrentAudioDeviceType ("JACK", true);
        const auto error = devices.initialiseWithDefaultDevices (2, 2);
        if (error.isNotEmpty() || devices.getCurrentAudioDevice() == nullptr)
            std::cerr << "juce_idle_window: no JACK device: " << error << std::endl;

        player.setProcessor (&graph);
        devices.addAudioCallback (&player);
    }

    ~EmptyGraphPlayer()
    {
        devices.removeAudioCallback (&player);
        player.setProcessor (nullptr);
        devices.closeAudioDevice();
    }

    juce::AudioProcessorGraph graph;
    juce::AudioProcessorPlayer player;
    juce::AudioDeviceManager devices;
};
struct SilentDevice : private juce::AudioIODeviceCallback
{
    SilentDevice()
    {
        std::unique_ptr<juce::AudioIODeviceType> type (juce::AudioIODeviceType::createAudioIODeviceType_JACK());
        if (type != nullptr)
        {
            type->scanForDevices();
            const auto names = type->getDeviceNames();
            if (! names.isEmpty())
                device.reset (type->createDevice (names[0], names[0]));
        }

        juce::BigInteger channels;
        channels.setRange (0, 2, true);
        const auto error = device != nullptr ? device->open (channels, channels, 0, 0) : juce::String ("no device");
        if (error.isNotEmpty())
            std::cerr << "juce_idle_window: no JACK device: " << error << std::endl;
        else
            device->start (this);
    }

    ~SilentDevice() override
    {
        if (device != nullptr)
            device->close();
    }

    void audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputs, int numOutputs,
                                           int numSamples, const juce::AudioIODeviceCallbackContext&) override
    {
        for (int ch = 0; ch < numOutputs; ++ch)
            if (outputs[ch] != nullptr)
                juce::FloatVectorOperations::clear (outputs[ch], numSamples);
    }

    void audioDeviceAboutToStart (juce::AudioIODevice*) override {}
    void audioDeviceStopped() override {}

    std::unique_ptr<juce::AudioIODevice> device;
};
} // namespace

int main (int argc, char** argv)
{
    XInitThreads();
    XSetErrorHandler (ignoreXErrors);
    juce::ScopedJuceInitialiser_GUI gui;
    WindowFrameRate::capDisplayRates();
    juce::DocumentWindow window ("juce_idle_window", juce::Colours::black, juce::DocumentWindow::allButtons);
    window.setUsingNativeTitleBar (true);
    window.setSize (1200, 800);
    window.setVisible (true);

    std::unique_ptr<EmptyGraphPlayer> audio;
    std::unique_ptr<SilentDevice> device;
    if (argc > 1 && std::strcmp (argv[1], "audio") == 0)
        audio = std::make_unique<EmptyGraphPlayer>();
    else if (argc > 1 && std::strcmp (argv[1], "device") == 0)
        device = std::make_unique<SilentDevice>();

    // SIGTERM ends the process; nothing here needs saving.
    juce::MessageManager::getInstance()->runDispatchLoop();
    return 0;
}
