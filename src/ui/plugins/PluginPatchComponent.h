#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class DrawableLedMeter;
class PatchContainer;
class Router;
class VrProcessorBase;

/** One column of channel rows (inputs or outputs) of a processor.  Each
    row tells where its channel is connected; a click opens the router's
    menu of sources or destinations.  Live (no stored patch): edits the
    running graph through the router, follows its broadcasts and lights an
    LED per row while the channel carries signal.  Stored patch: edits the
    PatchContainer its owner hands in, without LEDs; the owner calls
    setProcessor again to refresh it.  Message thread only. */
class PluginPatchComponent : public juce::Component,
                             public juce::ChangeListener
{
public:
    PluginPatchComponent (bool isInput, DataModule* dataModule);
    ~PluginPatchComponent() override;

    /** Shows the processor's channels of this side (none for null), live
        or against the stored patch; rows are rebuilt only here. */
    void setProcessor (VrProcessorBase* processor, PatchContainer* storedPatch);

    int getNumRows() const noexcept { return rows.size(); }
    juce::Label* getRow (int index) const noexcept { return rows[index]; }
    int getNumLeds() const noexcept { return leds.size(); }

    /** The height for the stored layout: max (10, 17 rows + 6 buses - 6),
        each row a line of text high. */
    int getNeededHeight() const;

    void mouseDown (const juce::MouseEvent& event) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    const bool isInput;

private:
    Router* getRouter() const;
    juce::uint32 getNodeId() const;
    const juce::Array<juce::AudioChannelSet>& sideLayout() const;
    void removeLeds();
    void rebuildRows (int numChannels);
    void updateRowTexts();
    void handleStoredPatchResult (int channel, int result);

    DataModule* const dataModule;
    juce::WeakReference<VrProcessorBase> processor;
    PatchContainer* storedPatch = nullptr;
    juce::AudioProcessor::BusesLayout layout;
    juce::OwnedArray<juce::Label> rows;
    juce::OwnedArray<DrawableLedMeter> leds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPatchComponent)
};
