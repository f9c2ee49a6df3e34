#pragma once

#include "engine/processors/vrProcessorListener.h"
#include "ui/look/IconButton.h"
#include "ui/look/PassMouseLabel.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class DataModule;
class PluginContainer;
class PluginWindowManager;
class PluginWindowMeter;

/** The header of a plug-in window: the plug-in's name (renamed by double
    click), its type and latency, the power, bypass, audio mute, MIDI mute
    and isolate buttons bound to the plug-in, the options and close buttons,
    and its meters.  A plug-in inside a chain gets a stripe in the chain's
    colour at the left.

    Its width follows the editor window below it: an editor window wider
    than 349 pixels (in header pixels) gives one row of 33 pixels, a
    narrower one two rows (66 pixels, the buttons in the second); with the
    plug-in's buttons hidden the header is 16 pixels high and shows only the
    name, options and close.  Clicks on its background pass through to the
    window, so dragging it drags the window.  The plug-in is held weakly:
    one deleted while the header is still up leaves it inert.  Message
    thread only. */
class PluginWindowMainComp : public juce::Component,
                             public juce::Button::Listener,
                             public juce::DragAndDropTarget,
                             public vrProcessorListener,
                             public juce::ComponentListener,
                             public juce::Label::Listener
{
public:
    PluginWindowMainComp (juce::Component* editorWindow, PluginContainer* plugin, PluginWindowManager* manager,
                          DataModule* dataModule);
    ~PluginWindowMainComp() override;

    /** Width and height from the editor window's width and the buttons'
        visibility (see the class comment); without an editor window
        400 x 100. */
    void updateSize();

    /** unit / 2 with the buttons hidden, else unit * 2 in two rows, else
        unit. */
    int getHeaderHeight() const noexcept;
    bool isTwoRows() const noexcept { return twoRows; }
    bool areButtonsHidden() const noexcept { return buttonsHidden; }

    static constexpr int unit = 33;
    /** An editor window at least this wide (in header pixels) gets a
        one-row header. */
    static constexpr int oneRowMinWidth = 350;
    /** The chain-colour stripe of a plug-in inside a chain. */
    static constexpr int stripeWidth = 15;

    void paint (juce::Graphics&) override;
    void resized() override;

    void buttonClicked (juce::Button*) override;
    void labelTextChanged (juce::Label*) override;
    void editorShown (juce::Label*, juce::TextEditor&) override;
    bool isInterestedInDragSource (const SourceDetails&) override;
    void itemDropped (const SourceDetails&) override;
    void processorChanged (VrProcessorBase*) override;
    void processorRenamed (VrProcessorBase*) override;
    void processorStateChanged (VrProcessorBase*) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;

private:
    juce::Component* uiWindow;
    juce::WeakReference<PluginContainer> plugin;
    PluginWindowManager* manager;
    DataModule* dataModule;
    float scale = 1.0f;
    bool twoRows = false;
    bool buttonsHidden = false;

    PassMouseLabel nameLabel { "plugNameLabel", "label text Jo" };
    juce::Label typeLabel { "typeLabel", "Plugin Type 1.0" };
    IconButton powerButton { "Power", "Turn Processing On/Off" };
    IconButton bypassButton { "Bypass", "Bypass Plugin" };
    IconButton audioMuteButton { "Mute Audio", "Mute Audio Output" };
    IconButton midiMuteButton { "Mute Midi", "Mute Midi Input" };
    IconButton closeButton { "Close", {} };
    IconButton optionsButton { "Options", {} };
    IconButton isoButton { "Isolate", "Excludes this plugin from all automation" };
    std::unique_ptr<PluginWindowMeter> meters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindowMainComp)
};
