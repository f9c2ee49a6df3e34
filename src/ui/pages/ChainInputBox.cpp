/*
 * Shows one chain's name, state, delay and channel meters, and turns clicks and name edits into
 * calls on that chain. The flow is a loop: a handler changes the chain, and the chain's
 * notification comes back through refreshState, which sets the controls without notifying, so the
 * loop ends there. The meters follow a path of their own: updateMeters creates and registers them,
 * processorDetached takes them off the old chain, and the destructor releases them. The selection
 * frame depends on the window manager's plug-in selection, whose changes cause a repaint when the
 * painted state is out of date.
 */
#include "ui/pages/ChainInputBox.h"
#include "ui/look/HeldModifiers.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/ListenSoloMute.h"
#include "library/DataModule.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "look/HalvendorLookAndFeel.h"
#include "ui/pages/ChainContextMenu.h"
#include "ui/pages/DelayCompSelector.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/look/ComponentSetup.h"
#include "ui/pages/ChainBoxLook.h"

ChainInputBox::ChainInputBox (ChainManager* chains, PluginWindowManager* windows)
    : powerButton ("powerButton", {}),
      bypassButton ("bypassButton", {}),
      audioMuteButton ("audioMuteButton", {}),
      midiMuteButton ("midiMuteButton", {}),
      optionsButton ("optionsButton", {}),
      delayButton ("delayButton", {}),
      isolateButton ("isolateButton", {}),
      listenButton ("ListenButton", {}),
      chainManager (chains),
      windowManager (windows)
{
    nameLabel.setComponentID (nameLabel.getName());
    nameLabel.setFont (juce::Font (17.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    nameLabel.setJustificationType (juce::Justification::centredTop);
    // A single click does not edit, a double-click does, and losing the focus keeps the typed text
    // instead of discarding it.
    nameLabel.setEditable (false, true, false);
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    nameLabel.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    nameLabel.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x40b2b2b2));
    nameLabel.addListener (this);
    addAndMakeVisible (nameLabel);

    for (auto* button : { &powerButton, &bypassButton, &audioMuteButton, &midiMuteButton, &optionsButton, &delayButton })
        addAndMakeVisible (button);

    delayLabel.setComponentID (delayLabel.getName());
    delayLabel.setTooltip (TRANS ("This shows the total delay in this chain."));
    delayLabel.setFont (juce::Font (12.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    delayLabel.setJustificationType (juce::Justification::centredLeft);
    delayLabel.setEditable (false, false, false);
    delayLabel.setColour (juce::Label::textColourId, juce::Colour (0xffd5d5d5));
    // Mouse clicks pass through the label to whatever lies beneath it.
    delayLabel.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (delayLabel);

    addAndMakeVisible (isolateButton);
    addAndMakeVisible (listenButton);

    ComponentSetup::setIcons (powerButton, EmbeddedImages::PowerIcon, nullptr);
    ComponentSetup::setIcons (bypassButton, EmbeddedImages::BypassIcon, &EmbeddedImages::BypassOnIcon);
    ComponentSetup::setIcons (audioMuteButton, EmbeddedImages::AudioMuteIcon, &EmbeddedImages::AudioMuteOnIcon);
    ComponentSetup::setIcons (midiMuteButton, EmbeddedImages::MidiMuteIcon, &EmbeddedImages::MidiMuteOnIcon);
    ComponentSetup::setIcons (optionsButton, EmbeddedImages::OptionsIcon, nullptr);
    ComponentSetup::setIcons (delayButton, EmbeddedImages::TimeIcon, &EmbeddedImages::TimeIcon);
    ComponentSetup::setIcons (isolateButton, EmbeddedImages::IsolateIcon, nullptr);
    ComponentSetup::setIcons (listenButton, EmbeddedImages::soloPFL, nullptr);

    powerButton.setTooltip (TRANS ("Toggle processing of this plugin.\nWhen processing is turned off, the plugin's DSP "
                                   "code is not executed, saving CPU"));
    bypassButton.setTooltip (TRANS ("Toggle audio bypass.\nWhen bypass is on the audio inputs are routed directly to "
                                    "the outputs"));
    audioMuteButton.setTooltip (TRANS ("Mute the audio output of this plugin"));
    midiMuteButton.setTooltip (TRANS ("Toggle Midi Mute for this plugin.\nWhen MIDI Mute is on no new notes or "
                                      "controllers are sent to the plugin"));
    listenButton.setTooltip (TRANS ("Listen/SOLO \n Function can be set in program options:Listen to this chain on "
                                    "the Listen bus, or Solo in place (muting others)"));
    optionsButton.setTooltip (TRANS ("Show options menu"));
    delayButton.setTooltip ("Enable / Disable delay on this chain's output");

    powerButton.setColour (IconButton::buttonOnColourId, colourActiveGreen);
    for (auto* button : { &bypassButton, &audioMuteButton, &midiMuteButton, &isolateButton, &listenButton })
        button->setColour (IconButton::buttonOnColourId, colourAlertPink);
    delayButton.setColour (IconButton::buttonOnColourId, colourActiveGreen);

    for (auto* button : { &powerButton, &bypassButton, &audioMuteButton, &midiMuteButton, &optionsButton, &delayButton,
                          &isolateButton, &listenButton })
    {
        button->setComponentID (button->getName());
        button->addListener (this);
        button->setBufferedToImage (true); // drawn once, then copied
    }

    // This size triggers the first resized, which places the buttons and labels and stops before
    // the meters while no chain is bound.
    setSize (130, 111);

    // The window manager may be null; the box then works without following the selection. The
    // destructor has to undo this registration under the same test.
    if (windowManager != nullptr)
        windowManager->pluginSelection.addChangeListener (this);
}

ChainInputBox::~ChainInputBox()
{
    if (windowManager != nullptr)
        windowManager->pluginSelection.removeChangeListener (this);
    // Has to happen here, while the processor is still known: the destructor of the meters passes
    // no source and so would not take them off the processor.
    meters.release (getProcessor());
}

//==============================================================================
juce::String ChainInputBox::channelBadgeText (int mainInputChannels)
{
    // One channel gives "M", two give "St", six give "6"; none, or a negative count, gives "0".
    if (mainInputChannels == 1)
        return "M";
    if (mainInputChannels == 2)
        return "St";
    return juce::String (juce::jmax (0, mainInputChannels));
}

// 512 samples at 48000 Hz are 10.67 ms and read "10.7ms". A sample rate of 0, as before the chain
// has one, avoids the division and reads "0.0ms".
juce::String ChainInputBox::delayText (int latencySamples, double sampleRate)
{
    const double ms = sampleRate > 0.0 ? (double) latencySamples / sampleRate * 1000.0 : 0.0;
    return juce::String ((float) ms, 1) + "ms";
}

//==============================================================================
void ChainInputBox::updateMeters()
{
    // Without a chain both counts are 0, so the update deletes the meters that are left.
    auto* chain = getChain();
    meters.update (*this, chain, chain != nullptr ? chain->getTotalNumInputChannels() : 0,
                   chain != nullptr ? chain->getTotalNumOutputChannels() : 0);
    // The box keeps its size when the channel count changes, so the framework would not call this
    // by itself and new meters would stay without bounds.
    resized();
}

// Takes the meters off the old processor but keeps them alive, so that updateMeters can reuse them
// for the next chain.
void ChainInputBox::processorDetached (VrProcessorBase* previous)
{
    meters.detachFrom (previous);
}

// Copies the chain's state into the controls. Nothing here may notify: a notifying setText would
// reach labelTextChanged and write the name back to the chain. Without a chain the controls keep
// their last values and the box is just repainted.
void ChainInputBox::refreshState()
{
    auto* chain = getChain();
    if (chain == nullptr)
    {
        repaint();
        return;
    }

    nameLabel.setText (chain->getName(), juce::dontSendNotification);
    powerButton.setToggleState (chain->isProcessingEnabled(), juce::dontSendNotification);
    bypassButton.setToggleState (chain->isBypassed(), juce::dontSendNotification);
    audioMuteButton.setToggleState (chain->isAudioMuted(), juce::dontSendNotification);
    midiMuteButton.setToggleState (chain->isMidiMuted(), juce::dontSendNotification);
    isolateButton.setToggleState (chain->isIsolated(), juce::dontSendNotification);
    delayButton.setToggleState (chain->isDelayActive(), juce::dontSendNotification);
    // Solo in place reaches the other chains as processorChanged only.
    updateListenButton();
    delayLabel.setText (delayText (chain->getLatencySamples(), chain->getSampleRate()), juce::dontSendNotification);
    repaint();
}

// Touches the listen button alone; the other controls wait for refreshState.
void ChainInputBox::processorStateChanged (VrProcessorBase*)
{
    updateListenButton();
}

// Works out three things separately: the toggle from the listening state, the colour of the "on"
// look from isSoloed, and the colour of the "off" look from isSoloMuted. A chain silenced by
// another's solo thus gets a pink background without its button being on.
void ChainInputBox::updateListenButton()
{
    auto* chain = getChain();
    if (chain == nullptr)
        return;

    // The chain counts as listening if either the data module's listen state or its own flag says
    // so; an owner that leads to no data module leaves the flag to decide.
    auto* dataModule = DataModule::fromHost (chain->getOwner());
    const bool listening = (dataModule != nullptr && dataModule->getListenSoloMute().isListening (chain))
                           || chain->isListening();
    listenButton.setToggleState (listening, juce::dontSendNotification);

    listenButton.setColour (IconButton::buttonOnColourId, chain->isSoloed() ? colourActiveGreen : colourAlertPink);
    if (chain->isSoloMuted())
        listenButton.setColour (IconButton::buttonColourId, colourAlertPink);
    else
        listenButton.removeColour (IconButton::buttonColourId); // the look's, as on the other buttons
    // The colours can change while the toggle state stays the same, and the button is drawn from a
    // cached image, so the repaint is requested explicitly.
    listenButton.repaint();
}

//==============================================================================
void ChainInputBox::labelTextChanged (juce::Label* label)
{
    // Reached by the user's edits, not by refreshState, which sets the text without notification.
    if (label == &nameLabel)
        if (auto* chain = getChain())
            chain->setProcessorName (nameLabel.getText(), true);
}

// Each toggle inverts the state read from the chain, not the one shown by the button, so a button
// that lags behind cannot send the wrong value.
void ChainInputBox::buttonClicked (juce::Button* button)
{
    auto* chain = getChain();
    if (chain == nullptr)
        return;

    if (button == &powerButton)
        chain->setProcessingEnabled (! chain->isProcessingEnabled(), true);
    else if (button == &bypassButton)
        chain->setBypassed (! chain->isBypassed(), true);
    else if (button == &audioMuteButton)
        chain->setAudioMuted (! chain->isAudioMuted(), true);
    else if (button == &midiMuteButton)
    {
        // The data module's toggle also takes the held modifier keys into account; without a data
        // module the chain's own flag is simply inverted.
        if (auto* dataModule = DataModule::fromHost (chain->getOwner()))
            dataModule->getListenSoloMute().toggleMidiMute (chain, HeldModifiers::exclusiveMute());
        else
            chain->setMidiMuted (! chain->isMidiMuted(), true);
    }
    else if (button == &isolateButton)
        chain->setIsolatedWithPlugins (! chain->isIsolated());
    else if (button == &listenButton)
    {
        // The same test as in updateListenButton, so a click inverts what the button shows; the
        // two have to change together.
        auto* dataModule = DataModule::fromHost (chain->getOwner());
        const bool listening = (dataModule != nullptr && dataModule->getListenSoloMute().isListening (chain))
                               || chain->isListening();
        chain->setListening (! listening, true);
    }
    else if (button == &optionsButton)
    {
        // The menu can remove the chain and so delete it, which is why nothing after this call may
        // use the pointer.
        if (chainManager != nullptr)
            ChainContextMenu::show (*chainManager, chain);
    }
    else if (button == &delayButton)
    {
        // The toggle shows the chain's delay, not the click.
        delayButton.setToggleState (chain->isDelayActive(), juce::dontSendNotification);
        DelayCompSelector::showFor (chain, delayButton);
    }
}

void ChainInputBox::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Only the selection frame can change: repaint when it did.
    auto* chain = getChain();
    // Compares with the state that the last paint recorded. When the selection moves from one
    // chain to another, the boxes of these two repaint and the rest stay as they are.
    const bool selected = chain != nullptr && chain->isSelected();
    if (selected != paintedSelected)
        repaint();
}

//==============================================================================
void ChainInputBox::resized()
{
    const int w = getWidth();
    nameLabel.setBounds (0, 0, w, 24);
    powerButton.setBounds (1, 29, ChainBoxLook::buttonSize, ChainBoxLook::buttonSize);
    bypassButton.setBounds (27, 29, ChainBoxLook::buttonSize, ChainBoxLook::buttonSize);
    audioMuteButton.setBounds (53, 29, ChainBoxLook::buttonSize, ChainBoxLook::buttonSize);
    midiMuteButton.setBounds (79, 29, ChainBoxLook::buttonSize, ChainBoxLook::buttonSize);
    isolateButton.setBounds (105, 29, ChainBoxLook::buttonSize, ChainBoxLook::buttonSize);
    listenButton.setBounds (53, 55, ChainBoxLook::buttonSize, ChainBoxLook::buttonSize);
    optionsButton.setBounds (79, 55, ChainBoxLook::buttonSize, ChainBoxLook::buttonSize);
    delayButton.setBounds (27, 83, ChainBoxLook::buttonSize, ChainBoxLook::buttonSize);
    delayLabel.setBounds (50, 84, 40, 24);

    auto* chain = getChain();
    if (chain == nullptr)
        return;

    // At the full height of 111 this gives 55 pixels, from y 54 to 109.
    const int meterHeight = getHeight() - ChainBoxLook::meterTop - 2;
    const int numInputs = meters.inputs.size();
    // A chain without input buses has no bus 0 to ask, so its main input counts as 0 channels.
    const int mainInputs = chain->getBusCount (true) > 0 ? chain->getChannelCountOfBus (true, 0) : 0;
    // The inputs share 24 pixels but get at least 3 each: 4 channels are 6 wide, while 10 channels
    // take 30 in all. The inner jmax prevents a division by zero. With 2 main and 2 side-chain
    // channels the meters start at x 1, 7, 15 and 21, the extra 2 pixels marking the side chain.
    const int wi = juce::jmax (3, 24 / juce::jmax (1, numInputs));
    for (int i = 0; i < numInputs; ++i)
        meters.inputs.getUnchecked (i)->setBounds (wi * i + (i < mainInputs ? 1 : 3), ChainBoxLook::meterTop, wi, meterHeight);

    const int numOutputs = meters.outputs.size();
    // The outputs are laid out from the right edge, so the last one ends 3 pixels before it: in a
    // box 130 wide, 2 channels start at x 103 and 115 and end at 127.
    const int wo = juce::jmax (3, 24 / juce::jmax (1, numOutputs));
    for (int i = 0; i < numOutputs; ++i)
        meters.outputs.getUnchecked (i)->setBounds ((i - numOutputs) * wo + w - 3, ChainBoxLook::meterTop, wo, meterHeight);
}

void ChainInputBox::paint (juce::Graphics& g)
{
    auto* chain = getChain();
    // Recorded before the early return below, so that changeListenerCallback compares with what is
    // on the screen even when the box was painted empty.
    paintedSelected = chain != nullptr && chain->isSelected();

    if (chain == nullptr)
    {
        g.fillAll (ChainBoxLook::emptyBackground);
        return;
    }

    const int w = getWidth();
    juce::uint8 badgeGrey = 0x2d;
    if (paintedSelected)
    {
        g.fillAll (ChainBoxLook::selectedBackground);
        g.setColour (colourHighlightBlue);
        g.drawRect (getLocalBounds(), 1);
        badgeGrey = 0x48;
    }
    else
    {
        g.fillAll (ChainBoxLook::emptyBackground);
    }

    // The strip covers y 18 to 26 and overlaps the name label, which ends at 24; as a child
    // component the label is painted afterwards, so its text lies on top.
    g.setColour (chain->getColour());
    g.fillRect (0, 18, w, 8);

    const auto backdrop = juce::Colours::black.withAlpha ((juce::uint8) 0x2d);
    if (chain->getDelayMode() == ProcessorChain::groupAlignedDelay)
    {
        // The group square takes the right 15 pixels of the delay area and the backdrop the other
        // 62, together the same 77 pixels that the backdrop fills without a group.
        const juce::Rectangle<int> square (88, 83, 15, 26);
        const int group = chain->getTimeAlignGroup();
        // A negative group number has no accent colour.
        const auto accent = group >= 0 ? HalvendorLookAndFeel::findAccentColour (*this, group) : std::nullopt;
        // With no accent colour the fill is fully transparent, so the number stands directly on
        // the box's background.
        g.setColour (accent.value_or (juce::Colours::transparentBlack));
        g.fillRect (square);
        g.setColour (juce::Colours::black);
        g.setFont (juce::Font (12.0f));
        g.drawText (juce::String (group), square, juce::Justification::centred, true);
        g.setColour (backdrop);
        g.fillRect (26, 83, 62, 26);
    }
    else
    {
        g.setColour (backdrop);
        g.fillRect (26, 83, 77, 26);
    }

    const juce::Rectangle<int> badge (29, 58, 19, 19);
    g.setColour (juce::Colour (badgeGrey, badgeGrey, badgeGrey));
    g.fillEllipse (badge.toFloat());
    g.setColour (juce::Colours::black);
    g.drawEllipse (badge.toFloat(), 1.0f);
    g.setColour (colourLightGrey);
    g.setFont (juce::Font (12.0f));
    // Guarded as in resized, so a chain without input buses shows "0".
    const int mainInputs = chain->getBusCount (true) > 0 ? chain->getChannelCountOfBus (true, 0) : 0;
    g.drawFittedText (channelBadgeText (mainInputs), badge, juce::Justification::centred, 1, 0.0f);
}
