#pragma once

#include "engine/processors/vrProcessorListener.h"
#include "ui/look/IconButton.h"
#include "ui/look/PassMouseLabel.h"
#include "ui/pages/ChainMeters.h"
#include <juce_gui_basics/juce_gui_basics.h>

class PluginContainer;
class PluginWindowManager;
class ProcessorChain;

/** One plug-in of a chain's strip on the chains page, 188 pixels wide: its
    name (double-click edits it) and description, its processing buttons
    (power, bypass, audio mute, MIDI mute, isolate, editor window, listen,
    the plug-in menu), one meter per input and output channel, and a
    warning icon while the plug-in refuses its chain's channel layout.

    A press selects the plug-in (a right click opens its menu as the button is released), a
    double click shows or hides its editor through the active view set, and
    a drag of 21 pixels or more carries it ("chainPlugin") to another box or
    chain row.  A box dropped here moves to this box's place, or with Ctrl
    or Alt held a copy goes there; this works within the chain and from
    another chain alike.  Without a plug-in the box is empty and ignores
    input.  Message thread only. */
class ChainPlugBox : public juce::Component,
                     public juce::Button::Listener,
                     public juce::ChangeListener,
                     public juce::DragAndDropContainer,
                     public juce::DragAndDropTarget,
                     public vrProcessorListener,
                     public juce::Label::Listener
{
public:
    explicit ChainPlugBox (PluginWindowManager* windowManager);
    ~ChainPlugBox() override;

    /** Binds the box to a plug-in (null: none); nothing when it shows it
        already. */
    void setProcessor (PluginContainer* plugin);
    PluginContainer* getPlugin() const noexcept;

    /** Meters, texts and toggles again, then the layout. */
    virtual void refresh();

    /** One meter per input and output channel of the plug-in, registered
        with its meter source and the meter updater; then the layout. */
    void updateMeters();

    /** Puts a dragged plug-in into the target chain at the index (negative
        or past the end: the end): a copy with duplicate, else the plug-in
        itself, moved within its chain or handed over from its own. */
    static void placePlugin (PluginContainer* plugin, ProcessorChain* target, int index, bool duplicate);

    /** Whether a drop now asks for a copy: Ctrl or Alt held. */
    static bool isCopyDrop();

    /** The distance in pixels a press must move before a drag starts. */
    static constexpr int dragThreshold = 21;

    void mouseDown (const juce::MouseEvent&) override;
    /** A right click (on its release) opens the plug-in's menu. */
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void labelTextChanged (juce::Label*) override;
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;

    void processorChanged (VrProcessorBase*) override;
    void processorChannelsChanged (VrProcessorBase*) override;
    void processorStateChanged (VrProcessorBase*) override {}

    PassMouseLabel nameLabel { "plugNameLabel", {} };
    juce::Label typeLabel { "typeLabel", {} };
    IconButton powerButton, bypassButton, audioMuteButton, midiMuteButton, optionsButton, viewPluginButton,
        isolateButton, listenButton;
    ChainMeters meters;

private:
    void toggleEditorWindow();
    bool isListening() const;

    PluginWindowManager* windowManager;
    juce::WeakReference<PluginContainer> plugin;
    std::unique_ptr<juce::Drawable> busWarning;
    bool paintedSelected = false;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ChainPlugBox)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainPlugBox)
};
