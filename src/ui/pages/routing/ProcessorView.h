#pragma once

#include "engine/processors/vrProcessorListener.h"
#include "ui/look/IconButton.h"
#include "ui/pages/routing/NodeBase.h"

class PluginContainer;
class PluginWindowManager;
class ProcessorChain;

/** The wire-view box of a chain or a stand-alone plug-in: the node box with
    seven state buttons (power, bypass, audio mute, MIDI mute, options,
    editor window, isolate).  Pressing it selects its processor; double-
    clicking a plug-in's box shows or hides its editor window.

    It holds its processor, plug-in and chain by weak reference and listens
    to the processor and to the plug-in window manager; once the processor
    is gone it shows no state and its buttons do nothing. */
class ProcessorView : public NodeBase,
                      public vrProcessorListener,
                      public juce::Button::Listener,
                      public juce::ChangeListener
{
public:
    ProcessorView (PluginWindowManager* windowManager, int processorId, Router* router, GraphView* view);
    ~ProcessorView() override;

    void refreshProcessor() override;
    void detach() override;

    /** The buttons' toggle states from the processor (no notification). */
    void updateButtons();

    void processorChanged (VrProcessorBase*) override { updateButtons(); }
    void processorChannelsChanged (VrProcessorBase*) override { updatePins(); }
    void processorRenamed (VrProcessorBase*) override {}
    void processorStateChanged (VrProcessorBase*) override {}
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override { updateButtons(); }

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    IconButton powerButton, bypassButton, audioMuteButton, midiMuteButton, optionsButton, viewPluginButton,
        isolateButton;

    PluginContainer* getPlugin() const noexcept { return plugin.get(); }
    ProcessorChain* getChain() const noexcept { return chain.get(); }

private:
    void takeReferences();
    void toggleEditorWindow();
    bool isEditorShowing() const;

    juce::WeakReference<VrProcessorBase> processor;
    juce::WeakReference<PluginContainer> plugin;
    juce::WeakReference<ProcessorChain> chain;
    PluginWindowManager* windowManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProcessorView)
};
