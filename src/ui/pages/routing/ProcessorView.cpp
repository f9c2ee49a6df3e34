/*
 * Builds the box's buttons from a table and keeps them in step with one engine processor. A click
 * goes through buttonClicked to the processor, to ListenSoloMute, to a menu or to the window
 * manager, and buttonClicked sets no toggle state itself. The states are read back in
 * updateButtons, which runs when the processor or the window manager reports a change.
 * takeReferences has to run before the layout, because whether the plug-in reference is set
 * decides where the buttons go; detach drops the listeners and references again.
 */
#include "ui/pages/routing/ProcessorView.h"
#include "ui/look/HeldModifiers.h"

#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "engine/ListenSoloMute.h"
#include "library/DataModule.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/pages/ChainContextMenu.h"
#include "ui/plugins/PluginNavigatorList.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/PluginContextMenu.h"

namespace
{
// One row of the constructor's button table: which member to set up and how it looks.
struct ProcessorButtonLook
{
    // A pointer to member, so that the loop can reach the button of the view being built.
    IconButton ProcessorView::*button;
    const char* componentName;
    const char* tooltip;
    const EmbeddedImage* normal;
    const EmbeddedImage* on; // null: a normal picture only
    bool hasOnColour;
    juce::Colour onColour;
};
} // namespace

ProcessorView::ProcessorView (PluginWindowManager* manager, int processorId, Router* graphRouter, GraphView* owner)
    : NodeBase (processorId, graphRouter, owner),
      powerButton ("powerButton", {}),
      bypassButton ("bypassButton", {}),
      audioMuteButton ("audioMuteButton", {}),
      midiMuteButton ("midiMuteButton", {}),
      optionsButton ("optionsButton", {}),
      viewPluginButton ("viewPluginButton", {}),
      isolateButton ("isolateButton", {}),
      windowManager (manager)
{
    // Comes first because the editor button's visibility, resized() and updateButtons() below all
    // depend on these references.
    takeReferences();

    using namespace EmbeddedImages;
    const ProcessorButtonLook looks[] = {
        { &ProcessorView::powerButton, "powerButton",
          "Toggle processing of this plugin.\nWhen processing is turned off, the plugin's DSP code is not executed, saving CPU",
          &PowerIcon, nullptr, true, colourActiveGreen },
        { &ProcessorView::bypassButton, "bypassButton",
          "Toggle audio bypass.\nWhen bypass is on the audio inputs are routed directly to the outputs",
          &BypassIcon, &BypassOnIcon, true, colourAlertPink },
        { &ProcessorView::audioMuteButton, "audioMuteButton", "Mute the audio output of this plugin",
          &AudioMuteIcon, &AudioMuteOnIcon, true, colourAlertPink },
        { &ProcessorView::midiMuteButton, "midiMuteButton",
          "Toggle Midi Mute for this plugin.\nWhen MIDI Mute is on no new notes or controllers are sent to the plugin",
          &MidiMuteIcon, &MidiMuteOnIcon, true, colourAlertPink },
        { &ProcessorView::optionsButton, "optionsButton", "Show options menu", &OptionsIcon, nullptr, false, {} },
        { &ProcessorView::viewPluginButton, "viewPluginButton", "View / Hide the plugins editor window",
          &EditorIcon, &EditorOnIcon, false, {} },
        { &ProcessorView::isolateButton, "isolateButton", "Exclude plugin from all automation", &IsolateIcon, nullptr,
          true, colourAlertPink },
    };

    for (const auto& look : looks)
    {
        auto& button = this->*look.button;
        const auto normal = look.normal->createDrawable();
        // Power, options and isolate have no second picture and pass null here. Power and isolate
        // show their on state by colour instead, the editor button by picture alone.
        const auto on = look.on != nullptr ? look.on->createDrawable() : nullptr;
        button.setImages (normal.get(), nullptr, on.get());
        button.setComponentID (look.componentName);
        button.setTooltip (TRANS (look.tooltip));
        if (look.hasOnColour)
            button.setColour (IconButton::buttonOnColourId, look.onColour);
        button.addListener (this);
        addAndMakeVisible (button);
    }

    // Has to follow the loop, which makes all the buttons visible. A chain has no editor window,
    // so its box hides this button and resized() closes the gap.
    viewPluginButton.setVisible (plugin.get() != nullptr);

    if (windowManager != nullptr)
        windowManager->addChangeListener (this);

    // The references are known now, so the buttons can be placed and given the processor's present
    // state without waiting for a first change.
    resized();
    updateButtons();
}

ProcessorView::~ProcessorView()
{
    // A virtual call in a destructor runs this class's own version. If detach() has already run,
    // the pointers are null and this second call does nothing.
    detach();
}

void ProcessorView::detach()
{
    // The weak reference reads null once the processor is deleted, and then there is no listener
    // to remove.
    if (auto* p = processor.get())
        p->removeProcessorListener (this);
    // The manager is held by plain pointer, so detach() has to run while it still exists. Clearing
    // the pointer afterwards turns the later window and selection calls into no-ops.
    if (windowManager != nullptr)
        windowManager->removeChangeListener (this);
    windowManager = nullptr;
    processor = nullptr;
    plugin = nullptr;
    chain = nullptr;
}

// Looks the processor up by way of the base class and finds out by casting whether it is a plug-in
// or a chain. The cast that does not fit gives null, and the other methods branch on that.
void ProcessorView::takeReferences()
{
    processor = getVrProcessor();
    if (auto* p = processor.get())
    {
        p->addProcessorListener (this);
        plugin = dynamic_cast<PluginContainer*> (p);
        chain = dynamic_cast<ProcessorChain*> (p);
    }

    if (plugin.get() == nullptr && chain.get() == nullptr)
        processor = nullptr;
}

void ProcessorView::refreshProcessor()
{
    NodeBase::refreshProcessor();
    // The base class has refreshed by now, so getVrProcessor() can differ from the reference still
    // held here. The old processor must lose this listener before takeReferences() overwrites the
    // last pointer to it.
    if (auto* old = processor.get(); old != nullptr && old != getVrProcessor())
        old->removeProcessorListener (this);
    takeReferences();
}

//==============================================================================
void ProcessorView::updateButtons()
{
    // Without a processor the toggles are left as they are.
    auto* p = processor.get();
    if (p == nullptr)
        return;

    // A notification would arrive in buttonClicked() as if the user had clicked, and would flip
    // the very state that was just read.
    powerButton.setToggleState (p->isProcessingEnabled(), juce::dontSendNotification);
    bypassButton.setToggleState (p->isBypassed(), juce::dontSendNotification);
    audioMuteButton.setToggleState (p->isAudioMuted(), juce::dontSendNotification);
    midiMuteButton.setToggleState (p->getMidiProperties().midiMute.load(), juce::dontSendNotification);
    isolateButton.setToggleState (p->isIsolated(), juce::dontSendNotification);
    if (plugin.get() != nullptr)
        viewPluginButton.setToggleState (isEditorShowing(), juce::dontSendNotification);
}

bool ProcessorView::isEditorShowing() const
{
    return windowManager != nullptr && PluginNavigatorList::isPluginWindowShowing (*windowManager, plugin.get());
}

// Does nothing for a chain, whose plug-in reference is null, or after detach(). A double click
// therefore needs no test of its own.
void ProcessorView::toggleEditorWindow()
{
    if (auto* slot = plugin.get(); slot != nullptr && windowManager != nullptr)
        PluginNavigatorList::togglePluginWindow (*windowManager, slot);
}

void ProcessorView::buttonClicked (juce::Button* button)
{
    auto* p = processor.get();
    if (p == nullptr)
        return;

    // The new value is the opposite of the processor's state, not of the button's. If processing
    // is enabled, a click asks for false even if the button was showing something else.
    if (button == &powerButton)
        p->setProcessingEnabled (! p->isProcessingEnabled(), true);
    else if (button == &bypassButton)
        p->setBypassed (! p->isBypassed(), true);
    else if (button == &audioMuteButton)
        p->setAudioMuted (! p->isAudioMuted(), true);
    else if (button == &midiMuteButton)
    {
        // MIDI mute goes through the module's ListenSoloMute instead of a setter on the processor,
        // because the held modifier keys are passed along too. Without a module the click has no
        // effect.
        if (auto* module = DataModule::fromHost (p->getOwner()))
            module->getListenSoloMute().toggleMidiMute (p, HeldModifiers::exclusiveMute());
    }
    else if (button == &optionsButton)
    {
        // The menu may remove the processor and, with it, this box: the
        // view keeps the box alive until the click has been handled.
        if (auto* slot = plugin.get())
            PluginContextMenu::show (*slot, this);
        else if (auto* c = chain.get())
            if (auto* module = DataModule::fromHost (c->getOwner());
                module != nullptr && module->getAudioCore() != nullptr)
                ChainContextMenu::show (module->getAudioCore()->getChainManager(), c);
    }
    else if (button == &viewPluginButton)
        toggleEditorWindow();
    else if (button == &isolateButton)
    {
        // A chain passes the new state on to its plug-ins as well; a plug-in changes just its own.
        if (auto* c = chain.get())
            c->setIsolatedWithPlugins (! c->isIsolated());
        else
            p->setIsolated (! p->isIsolated(), true);
    }
}

//==============================================================================
void ProcessorView::mouseDown (const juce::MouseEvent& e)
{
    // Guards against this view being deleted while the base class handles the press. No member may
    // be read before self has been tested.
    juce::Component::SafePointer<ProcessorView> self (this);
    NodeBase::mouseDown (e);
    if (self == nullptr || windowManager == nullptr)
        return;

    // Pressing a box whose processor is gone clears the selection instead of leaving another
    // processor selected.
    if (auto* p = processor.get())
        windowManager->pluginSelection.selectOnly (p);
    else
        windowManager->pluginSelection.deselectAll();
}

void ProcessorView::mouseDoubleClick (const juce::MouseEvent&)
{
    toggleEditorWindow();
}

void ProcessorView::paint (juce::Graphics& g)
{
    NodeBase::paint (g);

    // Drawn after the base class so that the frame lies on top. It is inset by 2 and 2 thick, so
    // it covers the third and fourth pixel from each edge.
    if (auto* p = processor.get(); p != nullptr && p->isSelected())
    {
        g.setColour (colourSelectedBlue);
        g.drawRect (2, 2, getWidth() - 4, getHeight() - 4, 2);
    }
}

void ProcessorView::resized()
{
    layoutPins();

    constexpr int f = stripWidth;
    // Four square buttons share the width between the two side strips, less a margin of 3. If 125
    // pixels lie between the strips, c is (125 - 3) / 4 = 30 and the 2 left over stay empty at the
    // right.
    const int c = (getWidth() - 3 - 2 * f) / 4;
    const int x0 = f + 3;

    powerButton.setBounds (x0, 29, c, c);
    bypassButton.setBounds (x0 + c, 29, c, c);
    audioMuteButton.setBounds (x0 + 2 * c, 29, c, c);
    midiMuteButton.setBounds (x0 + 3 * c, 29, c, c);
    optionsButton.setBounds (x0, 29 + c, c, c);

    if (plugin.get() != nullptr)
    {
        viewPluginButton.setBounds (x0 + c, 29 + c, c, c);
        isolateButton.setBounds (x0 + 2 * c, 29 + c, c, c);
    }
    else
    {
        // With the editor button hidden, isolate takes its place as second in the lower row.
        isolateButton.setBounds (x0 + c, 29 + c, c, c);
    }
}
