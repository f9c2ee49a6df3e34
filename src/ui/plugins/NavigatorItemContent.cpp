/*
 * Puts a processor's switches on its navigator row and keeps them in step with the model. A click
 * changes the model only; the toggles follow when the processor reports a state change, and the
 * editor toggle follows the window manager's change messages or a change in visibility. The
 * constructor registers with the processor, window manager and data module, and detachFromModel
 * undoes this, either when the processor is removed or on destruction. After that the weak
 * references are null and clicks do nothing.
 */
#include "ui/plugins/NavigatorItemContent.h"
#include "ui/look/HeldModifiers.h"

#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "engine/ListenSoloMute.h"
#include "library/DataModule.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/plugins/PluginWindowManager.h"

namespace
{
// One row of the constructor's set-up table. The pointer to member lets a single loop configure
// buttons that are separate fields.
struct NavigatorButtonLook
{
    IconButton PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent::*button;
    const char* componentName;
    const char* tooltip;
    const EmbeddedImage* normal;
    const EmbeddedImage* on; // null: a normal picture only
    bool hasOnColour;
    juce::Colour onColour;
};
} // namespace

using Content = PluginNavigatorList::PluginNavigatorItem::NavigatorItemContent;

// A null processor is accepted: both casts give null, no data module is looked up and the buttons
// stay inert. The window manager is held as a plain pointer and must outlive this object.
Content::NavigatorItemContent (VrProcessorBase* p, PluginWindowManager* manager)
    : processor (p), plugin (dynamic_cast<PluginContainer*> (p)), chain (dynamic_cast<ProcessorChain*> (p)),
      isChain (dynamic_cast<ProcessorChain*> (p) != nullptr), windowManager (manager),
      dataModule (p != nullptr ? DataModule::fromHost (p->getOwner()) : nullptr)
{
    using namespace EmbeddedImages;
    // Power and isolate have no separate "on" picture and show their state by colour alone; the
    // editor button has the picture but no colour. The others have both.
    const NavigatorButtonLook looks[] = {
        { &Content::powerButton, "powerButton",
          "Toggle processing of this plugin.\nWhen processing is turned off, the plugin's DSP code is not executed, saving CPU",
          &PowerIcon, nullptr, true, colourActiveGreen },
        { &Content::bypassButton, "bypassButton",
          "Toggle audio bypass.\nWhen bypass is on the audio inputs are routed directly to the outputs",
          &BypassIcon, &BypassOnIcon, true, colourAlertPink },
        { &Content::audioMuteButton, "audioMuteButton", "Mute the audio output of this plugin",
          &AudioMuteIcon, &AudioMuteOnIcon, true, colourAlertPink },
        { &Content::midiMuteButton, "midiMuteButton",
          "Toggle Midi Mute for this plugin.\nWhen MIDI Mute is on no new notes or controllers are sent to the plugin",
          &MidiMuteIcon, &MidiMuteOnIcon, true, colourAlertPink },
        { &Content::viewEditorButton, "closeButton", "View / Hide the plugins editor window",
          &EditorIcon, &EditorOnIcon, false, {} },
        { &Content::isolateButton, "isolateButton", "Exclude this plugin from all automation",
          &IsolateIcon, nullptr, true, colourAlertPink },
    };

    for (const auto& look : looks)
    {
        auto& button = this->*look.button;
        const auto normal = look.normal->createDrawable();
        const auto on = look.on != nullptr ? look.on->createDrawable() : nullptr;
        // The on picture may be null, and then only the normal one is passed.
        button.setImages (normal.get(), nullptr, on.get());
        button.setName (look.componentName);
        button.setComponentID (look.componentName);
        button.setTooltip (TRANS (look.tooltip));
        if (look.hasOnColour)
            button.setColour (IconButton::buttonOnColourId, look.onColour);
        button.addListener (this);
        addAndMakeVisible (button);
    }

    viewEditorButton.setVisible (! isChain);

    // Clicks beside the buttons belong to the row.
    setInterceptsMouseClicks (false, true);

    // Each registration has its matching removal in detachFromModel; one added here needs one
    // there.
    if (p != nullptr)
        p->addProcessorListener (this);
    if (windowManager != nullptr)
        windowManager->addChangeListener (this);
    if (dataModule != nullptr)
        dataModule->addProcessorAddRemoveListener (this);

    // Notifications report only later changes, so the initial state is read once here.
    updateButtons();
    updateEditorButton();
}

Content::~NavigatorItemContent()
{
    detachFromModel();
}

void Content::detachFromModel()
{
    // Listeners are removed before the pointers are cleared, as the pointers are needed to reach
    // them. After a removal the destructor runs this again: the cleared pointers skip their steps,
    // and removing an absent change listener does nothing.
    if (dataModule != nullptr)
        dataModule->removeProcessorAddRemoveListener (this);
    if (auto* p = processor.get())
        p->removeProcessorListener (this);
    if (windowManager != nullptr)
        windowManager->removeChangeListener (this);

    processor = nullptr;
    plugin = nullptr;
    chain = nullptr;
    dataModule = nullptr;
}

void Content::updateButtons()
{
    auto* p = processor.get();
    if (p == nullptr)
        return;

    powerButton.setToggleState (p->isProcessingEnabled(), juce::dontSendNotification);
    bypassButton.setToggleState (p->isBypassed(), juce::dontSendNotification);
    audioMuteButton.setToggleState (p->isAudioMuted(), juce::dontSendNotification);
    midiMuteButton.setToggleState (p->getMidiProperties().midiMute.load(), juce::dontSendNotification);
    isolateButton.setToggleState (p->isIsolated(), juce::dontSendNotification);
}

void Content::updateEditorButton()
{
    // A chain has no plug-in here, so its hidden editor button is never updated.
    if (auto* p = plugin.get(); p != nullptr && windowManager != nullptr)
        viewEditorButton.setToggleState (PluginNavigatorList::isPluginWindowShowing (*windowManager, p),
                                         juce::dontSendNotification);
}

void Content::buttonClicked (juce::Button* button)
{
    auto* p = processor.get();
    if (p == nullptr)
        return;

    // The new value is the opposite of the processor's own flag, not of the button's toggle, so a
    // stale button cannot send the wrong state.
    if (button == &powerButton)
        p->setProcessingEnabled (! p->isProcessingEnabled(), true);
    else if (button == &bypassButton)
        p->setBypassed (! p->isBypassed(), true);
    else if (button == &audioMuteButton)
        p->setAudioMuted (! p->isAudioMuted(), true);
    else if (button == &midiMuteButton)
    {
        // MIDI mute goes through the data module rather than a setter on the processor, along with
        // the modifier state at the time of the click. Without a data module the click has no
        // effect.
        if (dataModule != nullptr)
            dataModule->getListenSoloMute().toggleMidiMute (p, HeldModifiers::exclusiveMute());
    }
    else if (button == &isolateButton)
        p->setIsolated (! p->isIsolated(), true);
    else if (button == &viewEditorButton)
    {
        if (auto* slot = plugin.get(); slot != nullptr && windowManager != nullptr)
            PluginNavigatorList::togglePluginWindow (*windowManager, slot);
    }
}

void Content::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateEditorButton();
}

// The editor toggle is read again here so that it is current when the row is shown.
void Content::visibilityChanged()
{
    updateEditorButton();
}

void Content::processorRemoved (VrProcessorBase* removed)
{
    // The data module reports removals of other processors too, so the pointer is compared. The
    // null test matters after detaching, when a null argument would otherwise match the cleared
    // reference.
    if (removed != nullptr && removed == processor.get())
        detachFromModel();
}

void Content::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At height 22, s is 20 * 0.8 = 16 and top is 3, leaving equal space above and below a square
    // of that size.
    const int s = juce::roundToInt ((h - 2) * 0.8);
    const int top = (h - s) / 2;

    IconButton* fromRight[] = { &isolateButton, &midiMuteButton, &audioMuteButton, &bypassButton, &powerButton };
    // Placed from the right edge in steps of s + 1: with s 16 and width 200, isolate starts at 183
    // and power, the leftmost, at 115.
    for (int i = 0; i < 5; ++i)
        fromRight[i]->setBounds (w - (i + 1) * (s + 1), top, s, s + 2);

    // Scaled with the row height and fixed at the left: height 22 gives a 14 by 12 button at y 6.
    viewEditorButton.setBounds (3, juce::roundToInt ((h - 0.780374 * s) * 0.5 + 1), juce::roundToInt (0.626168 * h),
                                juce::roundToInt (0.53271 * h));
}
