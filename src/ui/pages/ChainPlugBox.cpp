/*
 * Shows one plug-in as a box and turns presses, edits, drags and drops into calls on it. State
 * flows one way: a gesture changes the plug-in, and the callbacks reread it, so the toggles and
 * texts here are only copies. The plug-in is held by a weak reference, so it is fetched and
 * checked for null before use. Selection and editor-window changes arrive separately, as change
 * messages from the window manager. A changed number of meters must be followed by a layout,
 * because the meters share the width of the box.
 */
#include "ui/pages/ChainPlugBox.h"
#include "ui/look/HeldModifiers.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "ui/look/DragDescriptions.h"
#include "engine/ListenSoloMute.h"
#include "library/DataModule.h"
#include "library/plugins/PluginSlots.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/PluginContextMenu.h"
#include "ui/look/ComponentSetup.h"
#include "ui/pages/ChainBoxLook.h"

namespace
{
// Leaves three pixels below the description, which resized() places from y 16 to 26.
constexpr int buttonTop = 29;
constexpr int maxMeterWidth = 15;
} // namespace

ChainPlugBox::ChainPlugBox (PluginWindowManager* windows)
    : powerButton ("powerButton", {}),
      bypassButton ("bypassButton", {}),
      audioMuteButton ("audioMuteButton", {}),
      midiMuteButton ("midiMuteButton", {}),
      optionsButton ("optionsButton", {}),
      viewPluginButton ("viewPluginButton", {}),
      isolateButton ("isolateButton", {}),
      listenButton ("listenButton", {}),
      windowManager (windows)
{
    nameLabel.setComponentID (nameLabel.getName());
    nameLabel.setFont (juce::Font (17.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    nameLabel.setJustificationType (juce::Justification::topLeft);
    // A single click does not edit, a double click does, and the last false keeps the typed text
    // when the editor loses focus.
    nameLabel.setEditable (false, true, false);
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    nameLabel.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xc2252525));
    nameLabel.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffd7d7d7));
    nameLabel.setTooltip (TRANS ("Double click to change name of plugin"));
    nameLabel.addListener (this);
    addAndMakeVisible (nameLabel);

    typeLabel.setComponentID (typeLabel.getName());
    typeLabel.setFont (juce::Font (11.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    typeLabel.setJustificationType (juce::Justification::centredLeft);
    typeLabel.setEditable (false, false, false);
    typeLabel.setColour (juce::Label::textColourId, juce::Colour (0xffdfdfdf));
    addAndMakeVisible (typeLabel);

    for (auto* button : { &powerButton, &bypassButton, &audioMuteButton, &midiMuteButton, &optionsButton,
                          &viewPluginButton, &isolateButton, &listenButton })
    {
        button->setComponentID (button->getName());
        addAndMakeVisible (button);
    }

    busWarning = EmbeddedImages::BusWarning.createDrawable();

    ComponentSetup::setIcons (powerButton, EmbeddedImages::PowerIcon, nullptr);
    ComponentSetup::setIcons (bypassButton, EmbeddedImages::BypassIcon, &EmbeddedImages::BypassOnIcon);
    ComponentSetup::setIcons (audioMuteButton, EmbeddedImages::AudioMuteIcon, &EmbeddedImages::AudioMuteOnIcon);
    ComponentSetup::setIcons (midiMuteButton, EmbeddedImages::MidiMuteIcon, &EmbeddedImages::MidiMuteOnIcon);
    ComponentSetup::setIcons (optionsButton, EmbeddedImages::OptionsIcon, nullptr);
    ComponentSetup::setIcons (viewPluginButton, EmbeddedImages::EditorIcon, &EmbeddedImages::EditorOnIcon);
    ComponentSetup::setIcons (isolateButton, EmbeddedImages::IsolateIcon, nullptr);
    ComponentSetup::setIcons (listenButton, EmbeddedImages::soloPFL, nullptr);

    powerButton.setTooltip (TRANS ("Toggle processing of this plugin.\nWhen processing is turned off, the plugin's DSP "
                                   "code is not executed, saving CPU"));
    bypassButton.setTooltip (TRANS ("Toggle audio bypass.\nWhen bypass is on the audio inputs are routed directly to "
                                    "the outputs"));
    audioMuteButton.setTooltip (TRANS ("Mute the audio output of this plugin"));
    midiMuteButton.setTooltip (TRANS ("Toggle Midi Mute for this plugin.\nWhen MIDI Mute is on no new notes or "
                                      "controllers are sent to the plugin"));
    isolateButton.setTooltip (TRANS ("Exclude plugin from all automation"));
    viewPluginButton.setTooltip (TRANS ("View / Hide the plugins editor window"));
    listenButton.setTooltip (TRANS ("Listen to the output of this plugin on the Listen Bus"));
    optionsButton.setTooltip (TRANS ("Show options menu"));

    powerButton.setColour (IconButton::buttonOnColourId, colourActiveGreen);
    // Power is lit while the plug-in runs normally, hence green; these five are lit when something
    // departs from that, hence the alert colour.
    for (auto* button : { &bypassButton, &audioMuteButton, &midiMuteButton, &isolateButton, &listenButton })
        button->setColour (IconButton::buttonOnColourId, colourAlertPink);

    for (auto* button : { &powerButton, &bypassButton, &audioMuteButton, &midiMuteButton, &optionsButton,
                          &viewPluginButton, &isolateButton, &listenButton })
    {
        button->addListener (this);
        // A page holds hundreds of these icons: each is drawn once and then
        // copied, so scrolling and exposing the page stay cheap.
        button->setBufferedToImage (true);
    }

    // This already runs resized(), so the labels and buttons must be set up by now; there are no
    // meters yet, and the layout stops before them.
    setSize (188, 100);

    if (windowManager != nullptr)
    {
        // Two broadcasters report to the same callback: the manager itself for editor windows, its
        // pluginSelection for the selected frame. The destructor takes the box off both, so the
        // manager must outlive the box.
        windowManager->addChangeListener (this);
        windowManager->pluginSelection.addChangeListener (this);
    }

    // A press or drag on the name acts on the box; a double click edits it.
    nameLabel.forwardToGrandparent = false;
    // The description overlaps the lowest four pixels of the name (which ends at y 20, while this
    // starts at 16) and lies above it, so it has to let clicks through.
    typeLabel.setInterceptsMouseClicks (false, false);
}

ChainPlugBox::~ChainPlugBox()
{
    if (windowManager != nullptr)
    {
        windowManager->removeChangeListener (this);
        windowManager->pluginSelection.removeChangeListener (this);
    }

    // Null here means no plug-in was bound or it has already been deleted; then there is no
    // listener to remove, but the meters still have to leave the updater.
    auto* bound = plugin.get();
    if (bound != nullptr)
        bound->removeProcessorListener (this);
    // Only this box's meters leave the plug-in: its window's meters stay.
    meters.release (bound);
}

PluginContainer* ChainPlugBox::getPlugin() const noexcept
{
    return plugin.get();
}

// Rebinds the box: it leaves the old plug-in completely before the member changes, then joins the
// new one and reads its state once, because the listener only reports later changes.
void ChainPlugBox::setProcessor (PluginContainer* newPlugin)
{
    auto* old = plugin.get();
    // Null is let through even when nothing is bound, since the former plug-in may have been
    // deleted meanwhile and the box then still needs a repaint.
    if (newPlugin != nullptr && newPlugin == old)
        return;

    if (old != nullptr)
    {
        // The callbacks ignore their argument and read the bound plug-in, so a listener left on
        // the old one would trigger needless refreshes for the new one.
        old->removeProcessorListener (this);
        meters.detachFrom (old);
    }

    plugin = newPlugin;

    if (newPlugin != nullptr)
    {
        newPlugin->addProcessorListener (this);
        updateMeters();
        processorChanged (newPlugin);
    }
    repaint();
}

//==============================================================================
void ChainPlugBox::refresh()
{
    updateMeters();
    processorChanged (plugin.get());
    resized();
}

void ChainPlugBox::updateMeters()
{
    // Without a plug-in both counts are 0, which removes the meters left from the previous one.
    auto* p = plugin.get();
    meters.update (*this, p, p != nullptr ? p->getTotalNumInputChannels() : 0,
                   p != nullptr ? p->getTotalNumOutputChannels() : 0);
    // New meters have no bounds yet, and the width of the existing ones depends on the total
    // count.
    resized();
}

// A plug-in counts as listening if either the project's listen state or its own flag says so;
// without a data module only its own flag is asked.
bool ChainPlugBox::isListening() const
{
    auto* p = plugin.get();
    if (p == nullptr)
        return false;
    auto* dataModule = DataModule::fromHost (p->getOwner());
    return (dataModule != nullptr && dataModule->getListenSoloMute().isListening (p)) || p->isListening();
}

// Copies the whole state of the plug-in into the controls. Nothing may be notified here: a
// notifying setText would reach labelTextChanged() and write the name back to the plug-in, and a
// notifying toggle would count as a click.
void ChainPlugBox::processorChanged (VrProcessorBase*)
{
    auto* p = plugin.get();
    if (p == nullptr)
        return;

    nameLabel.setText (p->getName(), juce::dontSendNotification);
    typeLabel.setText (p->getDescriptionText(), juce::dontSendNotification);
    powerButton.setToggleState (p->isProcessingEnabled(), juce::dontSendNotification);
    bypassButton.setToggleState (p->isBypassed(), juce::dontSendNotification);
    audioMuteButton.setToggleState (p->isAudioMuted(), juce::dontSendNotification);
    midiMuteButton.setToggleState (p->isMidiMuted(), juce::dontSendNotification);
    viewPluginButton.setToggleState (p->isPluginWindowShown(), juce::dontSendNotification);
    isolateButton.setToggleState (p->isIsolated(), juce::dontSendNotification);
    listenButton.setToggleState (isListening(), juce::dontSendNotification);
    repaint();
}

void ChainPlugBox::processorChannelsChanged (VrProcessorBase*)
{
    // The repaint is for the bus warning, which paint() reads from the plug-in and which can
    // change along with the channel layout.
    updateMeters();
    repaint();
}

void ChainPlugBox::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* p = plugin.get();
    if (p == nullptr)
        return;

    // All boxes of the page hear both broadcasters. When the selection moves from box A to box B,
    // only those two find that isSelected() differs from what they last painted, so the others
    // skip the repaint.
    if (windowManager != nullptr && source == windowManager)
        viewPluginButton.setToggleState (p->isPluginWindowShown(), juce::dontSendNotification);
    else if (p->isSelected() != paintedSelected) // the selection: only a changed frame repaints
        repaint();
}

void ChainPlugBox::labelTextChanged (juce::Label* label)
{
    // Reached by edits of the user only, since processorChanged() sets the text silently.
    if (label == &nameLabel)
        if (auto* p = plugin.get())
            p->setProcessorName (nameLabel.getText(), true);
}

//==============================================================================
void ChainPlugBox::toggleEditorWindow()
{
    auto* p = plugin.get();
    if (p == nullptr || windowManager == nullptr)
        return;

    if (auto* set = windowManager->getActiveViewSet())
        set->setPluginWindowVisible (p, ! p->isPluginWindowShown());
    // The button is not toggled here: this message makes the boxes, this one included, reread
    // whether their window is shown. It is delivered later from the message loop, after the
    // visibility has changed.
    windowManager->sendChangeMessage();
}

void ChainPlugBox::buttonClicked (juce::Button* button)
{
    // Each switch negates the state read from the plug-in, not the toggle state of the button, so
    // a button that lags behind cannot invert the action.
    auto* p = plugin.get();
    if (p == nullptr)
        return;

    auto* dataModule = DataModule::fromHost (p->getOwner());

    if (button == &powerButton)
        p->setProcessingEnabled (! p->isProcessingEnabled(), true);
    else if (button == &bypassButton)
        p->setBypassed (! p->isBypassed(), true);
    else if (button == &audioMuteButton)
        p->setAudioMuted (! p->isAudioMuted(), true);
    else if (button == &midiMuteButton)
    {
        // With a data module the mute goes through its shared listen, solo and mute state, which
        // is also told whether the exclusive-mute modifier is held; otherwise only this plug-in's
        // own flag flips.
        if (dataModule != nullptr)
            dataModule->getListenSoloMute().toggleMidiMute (p, HeldModifiers::exclusiveMute());
        else
            p->setMidiMuted (! p->isMidiMuted(), true);
    }
    else if (button == &isolateButton)
        p->setIsolated (! p->isIsolated(), true);
    else if (button == &viewPluginButton)
        toggleEditorWindow();
    else if (button == &listenButton)
    {
        // In solo-in-place mode only chains listen.
        if (dataModule == nullptr || ! dataModule->getProjectOptions().useSIPmode)
            p->setListening (! isListening(), true);
    }
    else if (button == &optionsButton)
        PluginContextMenu::show (*p, this); // may remove the plug-in and this box: nothing after it
}

//==============================================================================
void ChainPlugBox::mouseDown (const juce::MouseEvent&)
{
    // Runs for the right button too, so the plug-in is already selected when mouseUp() opens its
    // menu.
    auto* p = plugin.get();
    if (p == nullptr)
        return;

    if (windowManager != nullptr)
        windowManager->pluginSelection.selectOnly (p);
}

void ChainPlugBox::mouseUp (const juce::MouseEvent& e)
{
    // The menu comes up as the right button is released, not pressed: a
    // menu opened by the press would take a release a moment later, over
    // its first item right under the pointer, as a pick ("Rename plugin").
    auto* p = plugin.get();
    // A right press moved by 20 pixels still opens the menu, one moved by 21 has become a drag.
    // The distance is measured from the start to the current point, so a drag carried back to its
    // start needs the extra check for an active drag.
    if (p != nullptr && e.mods.isPopupMenu() && e.getDistanceFromDragStart() < dragThreshold && ! isDragAndDropActive())
        PluginContextMenu::show (*p, this); // may remove the plug-in and this box: nothing after it
}

void ChainPlugBox::mouseDrag (const juce::MouseEvent& e)
{
    // Drag events keep coming while the mouse moves, so an active drag must not be started again.
    if (plugin.get() == nullptr || isDragAndDropActive())
        return;

    // The empty image makes JUCE use a snapshot of the box. The last argument must stay true: the
    // box is its own drag container, and with false the image and the search for a target would be
    // confined to the box itself.
    if (e.getDistanceFromDragStart() >= dragThreshold)
        startDragging (DragDescriptions::chainPlugin, this, juce::ScaledImage(), true);
}

void ChainPlugBox::mouseDoubleClick (const juce::MouseEvent&)
{
    toggleEditorWindow();
}

//==============================================================================
bool ChainPlugBox::isCopyDrop()
{
    // Reads the keys at the moment of the call, so the choice between move and copy can still
    // change during the drag. On platforms other than macOS, JUCE treats Command as Ctrl.
    const auto mods = juce::ModifierKeys::getCurrentModifiers();
    return mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown();
}

void ChainPlugBox::placePlugin (PluginContainer* dragged, ProcessorChain* target, int index, bool duplicate)
{
    if (dragged == nullptr || target == nullptr)
        return;

    if (duplicate)
    {
        auto* dataModule = DataModule::fromHost (dragged->getOwner());
        if (dataModule == nullptr)
            return;
        // The copy is made for the target chain but still has to be added to it; if no copy comes
        // back, the chain stays as it is.
        if (auto* copy = dataModule->getPluginSlots().duplicatePlugin (dragged, false, target))
        {
            target->addPlugin (copy, index);
            copy->notifyChannelsChanged();
        }
        return;
    }

    auto* own = dragged->getOwnerChain();
    // A move within the chain does not change the count, so "the end" is the last existing index:
    // with four plug-ins, -1 becomes 3. A handover to another chain passes the index on unchanged.
    if (own == target)
        target->movePlugin (index < 0 ? target->getNumPlugins() - 1 : index, dragged);
    else if (own != nullptr)
        own->movePluginToChain (dragged, target, index);
}

// A box refuses itself, so letting go over the starting point does nothing, even with a copy key
// held.
bool ChainPlugBox::isInterestedInDragSource (const SourceDetails& details)
{
    return details.description.toString() == DragDescriptions::chainPlugin && details.sourceComponent.get() != this;
}

void ChainPlugBox::itemDropped (const SourceDetails& details)
{
    // The source is a weak reference and may be gone by the time of the drop; the cast also
    // rejects a component that merely uses the same description.
    auto* source = dynamic_cast<ChainPlugBox*> (details.sourceComponent.get());
    auto* mine = plugin.get();
    if (source == nullptr || mine == nullptr)
        return;

    auto* dragged = source->getPlugin();
    auto* chain = mine->getOwnerChain();
    if (dragged == nullptr || dragged == mine || chain == nullptr)
        return;

    // Taken before anything moves, so it still counts a dragged plug-in of the same chain: in A,
    // B, C, dropping A onto C gives 2. A negative index must stop here, because placePlugin()
    // would read it as the end.
    const int index = chain->indexOfPlugin (mine);
    if (index < 0)
        return;

    // Onto a box of another chain too: the plug-in goes to that box's place.
    placePlugin (dragged, chain, index, isCopyDrop());
}

//==============================================================================
void ChainPlugBox::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    nameLabel.setBounds (0, 0, w, 20);
    typeLabel.setBounds (0, 16, w, 10);

    IconButton* const buttons[] = { &powerButton, &bypassButton, &audioMuteButton, &midiMuteButton,
                                    &isolateButton, &viewPluginButton, &listenButton, &optionsButton };
    // At the normal width of 188 the row starts at x 2. Each step is one pixel less than the
    // button size, so neighbours overlap by one column.
    int x = w - 186;
    for (auto* button : buttons)
    {
        button->setBounds (x, buttonTop, ChainBoxLook::buttonSize, ChainBoxLook::buttonSize);
        x += ChainBoxLook::buttonSize - 1;
    }

    const int numInputs = meters.inputs.size();
    const int numOutputs = meters.outputs.size();
    // Also protects the division below from a zero count.
    if (numInputs + numOutputs == 0)
        return;

    // Inputs grow from the left edge, outputs end two pixels before the right one. With 2 + 2
    // channels at width 188, 186 / 4 = 46 is capped to 15, and the outputs start at 156 and 171;
    // with 8 + 8 each meter gets 186 / 16 = 11.
    const int a = juce::jmin (maxMeterWidth, (w - 2) / (numInputs + numOutputs));
    const int meterHeight = h - ChainBoxLook::meterTop - 2;
    for (int i = 0; i < numInputs; ++i)
        meters.inputs.getUnchecked (i)->setBounds (4 + a * i, ChainBoxLook::meterTop, a, meterHeight);
    for (int j = 0; j < numOutputs; ++j)
        meters.outputs.getUnchecked (j)->setBounds (w - 2 - a * numOutputs + a * j, ChainBoxLook::meterTop, a, meterHeight);
}

void ChainPlugBox::paint (juce::Graphics& g)
{
    auto* p = plugin.get();
    // Remembers what this paint shows, which changeListenerCallback() compares with the current
    // selection.
    paintedSelected = p != nullptr && p->isSelected();

    if (p == nullptr || ! paintedSelected)
    {
        g.fillAll (ChainBoxLook::emptyBackground);
    }
    else
    {
        g.fillAll (ChainBoxLook::selectedBackground);
        g.setColour (colourHighlightBlue);
        g.drawRect (getLocalBounds(), 1);
    }

    // Drawn by the box itself and therefore beneath the name label; the icon is stretched to
    // exactly 15 by 15 pixels, whatever its proportions.
    if (p != nullptr && p->isLayoutRefused() && busWarning != nullptr)
        busWarning->drawWithin (g, juce::Rectangle<float> ((float) getWidth() - 20.0f, 2.0f, 15.0f, 15.0f),
                                juce::RectanglePlacement::fillDestination, 1.0f);
}
