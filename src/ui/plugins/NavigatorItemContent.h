#pragma once

#include "engine/processors/vrProcessorListener.h"
#include "engine/ProcessorAddRemoveListener.h"
#include "ui/look/IconButton.h"
#include "ui/plugins/PluginNavigatorList.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/** The buttons on a navigator row: power, bypass, audio mute, MIDI mute and
    isolate of the row's processor and, for a plug-in, one that shows or
    hides its editor window in the active view set.  The toggles follow the
    model: a click calls the processor's setter, and the processor's own
    notification sets the toggle.

    The tree view makes it when the row comes into view and deletes it when
    the row leaves, so it registers with the processor, the window manager
    and the data module itself.  It holds the processor weakly; once the
    processor is removed it unregisters and stays inert until its row goes.
    Clicks outside the buttons pass to the row below.  Message thread only. */
class PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent : public juce::Component,
                                                                       public juce::Button::Listener,
                                                                       public vrProcessorListener,
                                                                       public juce::ChangeListener,
                                                                       public ProcessorAddRemoveListener
{
public:
    NavigatorItemContent (VrProcessorBase* processor, PluginWindowManager* windowManager);
    ~NavigatorItemContent() override;

    /** The processor shown, or null once it was removed. */
    VrProcessorBase* getProcessor() const noexcept { return processor.get(); }

    /** The toggles from the processor's flags, without notification. */
    void updateButtons();

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    void processorChanged (VrProcessorBase*) override {}
    void processorStateChanged (VrProcessorBase*) override { updateButtons(); }

    void processorRemoved (VrProcessorBase* removed) override;
    void processorAdded (VrProcessorBase*) override {}
    void processorAddedByUser (VrProcessorBase*) override {}

    void visibilityChanged() override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    IconButton powerButton { "Power", {} };
    IconButton bypassButton { "Bypass", {} };
    IconButton audioMuteButton { "Mute Audio", {} };
    IconButton midiMuteButton { "Mute Midi", {} };
    IconButton viewEditorButton { "View editor", {} };
    IconButton isolateButton { "Isolate", {} };

private:
    /** The editor toggle from the active view set, without notification. */
    void updateEditorButton();
    /** Leaves the processor, the window manager and the data module. */
    void detachFromModel();

    juce::WeakReference<VrProcessorBase> processor;
    juce::WeakReference<PluginContainer> plugin;
    juce::WeakReference<ProcessorChain> chain;
    bool isChain = false;
    PluginWindowManager* windowManager;
    DataModule* dataModule = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NavigatorItemContent)
};
