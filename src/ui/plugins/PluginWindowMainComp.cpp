/*
 * Shows one plug-in's state in the strip above its editor and turns clicks there into changes on
 * that plug-in. State flows in through the processor listener callbacks, which the constructor
 * also calls by hand to fill the labels and buttons. Changes flow out through the button and label
 * callbacks to the plug-in, the view set or the data module. The layout hangs on two flags,
 * twoRows and buttonsHidden: they must be right before updateSize sets the size, since the layout
 * in resized reads them. The plug-in can vanish at some point, so the callbacks check the weak
 * reference before using it.
 */
#include "ui/plugins/PluginWindowMainComp.h"
#include "ui/look/HeldModifiers.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ListenSoloMute.h"
#include "library/DataModule.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/options/PluginWindowMeter.h"
#include "ui/plugins/PluginSnapshotComp.h"
#include "ui/plugins/PluginWindow.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/PluginContextMenu.h"
#include "ui/look/ComponentSetup.h"

namespace
{
// Gives the component the same string as name and as component ID, so it can be found by either.
void nameComponent (juce::Component& component, const juce::String& name)
{
    component.setName (name);
    component.setComponentID (name);
}

// Below this header width (in header pixels) a header is at least this wide.
constexpr int minimumWidth = 30;
} // namespace

// The plug-in must not be null here: its texts are read without a check. The meters are made first
// because the child list and the layout run by setSize use them.
PluginWindowMainComp::PluginWindowMainComp (juce::Component* editorWindow, PluginContainer* p,
                                            PluginWindowManager* m, DataModule* module)
    : uiWindow (editorWindow), plugin (p), manager (m), dataModule (module)
{
    meters = std::make_unique<PluginWindowMeter> (plugin);
    nameComponent (*meters, "meters");

    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &nameLabel, &typeLabel, &powerButton, &bypassButton, &audioMuteButton, &midiMuteButton, &closeButton,
             &optionsButton, &isoButton, meters.get() })
        addAndMakeVisible (child);

    scale = juce::Desktop::getInstance().getGlobalScaleFactor();
    setInterceptsMouseClicks (false, true);
    typeLabel.setInterceptsMouseClicks (false, false);

    nameComponent (nameLabel, "plugNameLabel");
    nameLabel.setTooltip (TRANS ("Double click to change name of plugin"));
    nameLabel.setFont (juce::Font (16.0f));
    nameLabel.setJustificationType (juce::Justification::topLeft);
    // Editing starts on a double click, not a single one; the last false means that losing the
    // focus keeps the typed text instead of discarding it.
    nameLabel.setEditable (false, true, false);
    nameLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    nameLabel.setColour (juce::TextEditor::textColourId, juce::Colours::white);
    nameLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xc2252525));
    nameLabel.setColour (juce::TextEditor::highlightColourId, juce::Colour (0xffd7d7d7));
    nameLabel.addListener (this);

    nameComponent (typeLabel, "typeLabel");
    typeLabel.setFont (juce::Font (11.0f));
    typeLabel.setJustificationType (juce::Justification::centredLeft);
    typeLabel.setEditable (false, false, false);
    typeLabel.setColour (juce::Label::textColourId, juce::Colour (0xffdfdfdf));
    typeLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    typeLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);

    nameLabel.setText (plugin->getDisplayName(), juce::dontSendNotification);
    typeLabel.setText (plugin->getDescriptionText(), juce::dontSendNotification);
    plugin->addProcessorListener (this);

    nameComponent (powerButton, "powerButton");
    nameComponent (bypassButton, "bypassButton");
    nameComponent (audioMuteButton, "audioMuteButton");
    nameComponent (midiMuteButton, "midiMuteButton");
    nameComponent (closeButton, "closeButton");
    nameComponent (optionsButton, "optionsButton");
    nameComponent (isoButton, "isoButton");

    ComponentSetup::setIcons (powerButton, EmbeddedImages::PowerIcon, nullptr);
    ComponentSetup::setIcons (bypassButton, EmbeddedImages::BypassIcon, &EmbeddedImages::BypassOnIcon);
    ComponentSetup::setIcons (audioMuteButton, EmbeddedImages::AudioMuteIcon, &EmbeddedImages::AudioMuteOnIcon);
    ComponentSetup::setIcons (midiMuteButton, EmbeddedImages::MidiMuteIcon, &EmbeddedImages::MidiMuteOnIcon);
    ComponentSetup::setIcons (closeButton, EmbeddedImages::CloseIcon, nullptr);
    ComponentSetup::setIcons (optionsButton, EmbeddedImages::OptionsIcon, nullptr);
    ComponentSetup::setIcons (isoButton, EmbeddedImages::IsolateIcon, nullptr);

    powerButton.setTooltip (TRANS ("Toggle processing of this plugin.") + juce::newLine
                            + TRANS ("When processing is turned off, the plugin's DSP code is not executed, saving CPU"));
    bypassButton.setTooltip (TRANS ("Toggle audio bypass.") + juce::newLine
                             + TRANS ("When bypass is on the audio inputs are routed directly to the outputs"));
    audioMuteButton.setTooltip (TRANS ("Mute the audio output of this plugin"));
    midiMuteButton.setTooltip (TRANS ("Toggle Midi Mute for this plugin.") + juce::newLine
                               + TRANS ("When MIDI Mute is on no new notes or controllers are sent to the plugin"));
    closeButton.setTooltip (TRANS ("Close the editor window"));
    optionsButton.setTooltip (TRANS ("Show options menu"));

    powerButton.setColour (IconButton::buttonOnColourId, colourActiveGreen);
    bypassButton.setColour (IconButton::buttonOnColourId, colourAlertPink);
    audioMuteButton.setColour (IconButton::buttonOnColourId, colourAlertPink);
    midiMuteButton.setColour (IconButton::buttonOnColourId, colourAlertPink);
    isoButton.setColour (IconButton::buttonOnColourId, colourAlertPink);

    for (auto* button : { &powerButton, &bypassButton, &audioMuteButton, &midiMuteButton, &closeButton, &optionsButton,
                          &isoButton })
        button->addListener (this);

    setSize (600, 400);
    updateSize();
    // The listener callbacks are called directly to load the starting state. No parent window
    // exists yet, so processorChanged skips its call to PluginWindow::moved.
    processorRenamed (plugin);
    processorStateChanged (plugin);
    processorChanged (plugin);
    if (uiWindow != nullptr)
        uiWindow->addComponentListener (this);
}

// Both listener registrations must end here, or the editor window and the plug-in would keep
// pointers to a deleted header. The editor window is a raw pointer, so it has to outlive this
// object; the plug-in may already be gone.
PluginWindowMainComp::~PluginWindowMainComp()
{
    meters->detachMeters();
    if (uiWindow != nullptr)
        uiWindow->removeComponentListener (this);
    if (plugin != nullptr)
        plugin->removeProcessorListener (this);
    meters.reset();
}

//==============================================================================
int PluginWindowMainComp::getHeaderHeight() const noexcept
{
    // Hidden buttons win over two rows. The division is a whole-number one: 33 / 2 gives 16.
    if (buttonsHidden)
        return unit / 2;
    return twoRows ? unit * 2 : unit;
}

void PluginWindowMainComp::updateSize()
{
    if (uiWindow == nullptr)
    {
        twoRows = false;
        setSize (400, 100);
        return;
    }

    // Converts the editor window's unscaled width to header pixels. At a scale of 1.5, a width of
    // 524 gives 525 / 1.5 = 350 and one row; 523 gives 349 after rounding and two rows.
    const int wh = juce::roundToInt ((float) (uiWindow->getWidth() + 1) / scale);
    // Must be set before the setSize below, because getHeaderHeight and resized both read it.
    twoRows = wh < oneRowMinWidth && ! buttonsHidden;
    setSize (juce::jmax (minimumWidth, wh), getHeaderHeight());
}

void PluginWindowMainComp::paint (juce::Graphics& g)
{
    // The stripe is one unit high, so in a two-row header it marks the first row alone.
    if (plugin != nullptr && plugin->isInsideChain())
        if (auto* chain = plugin->getOwnerChain())
        {
            g.setColour (chain->getColour());
            g.fillRect (0, 0, stripeWidth, unit);
        }
}

// Places the buttons by their distance from the right edge, then fits the meters to the left of
// the power button. The label widths set first are provisional: the one-row branch cuts them again
// once the meters have their place.
void PluginWindowMainComp::resized()
{
    const int w = getWidth();
    const int x0 = plugin != nullptr && plugin->isInsideChain() ? stripeWidth : 2;

    nameLabel.setBounds (x0, 0, juce::roundToInt (w * 0.4821), 18);
    typeLabel.setBounds (x0, unit - 14, w - 137, 12);

    if (twoRows)
    {
        powerButton.setBounds (w - 110, 32, 27, 27);
        bypassButton.setBounds (w - 83, 32, 27, 27);
        audioMuteButton.setBounds (w - 56, 32, 27, 27);
        midiMuteButton.setBounds (w - 29, 32, 27, 27);
    }
    else
    {
        powerButton.setBounds (w - 190, 1, 30, 30);
        bypassButton.setBounds (w - 159, 1, 30, 30);
        audioMuteButton.setBounds (w - 128, 1, 30, 30);
        midiMuteButton.setBounds (w - 97, 1, 30, 30);
    }

    // With the buttons hidden the header is 16 pixels high, so the two remaining buttons shrink to
    // 15 to fit under the 1-pixel top margin.
    const int smallHeight = buttonsHidden ? 15 : 30;
    isoButton.setBounds (w - 64, 1, 20, 30);
    optionsButton.setBounds (w - 43, 1, 20, smallHeight);
    closeButton.setBounds (w - 22, 1, 20, smallHeight);

    if (twoRows)
    {
        // The height is set before the preferred width is asked for, so a width that depends on
        // the height is worked out for this row.
        meters->setSize (meters->getWidth(), 27);
        const int p = meters->getPreferredWidth();
        meters->setBounds (powerButton.getX() - 4 - p, 32, p, 27);
    }
    else
    {
        meters->setSize (meters->getWidth(), 30);
        const int p = meters->getPreferredWidth();
        // The meters get at most a third of the header and end 2 pixels before the power button.
        // With w = 600 and p = 120, d is 410 - 120 = 290 and they span 288 to 408. With w = 350, m
        // is 116 and d is 44, so they start at 80 and are cut to 116 - 38 = 78, ending at 158.
        const int m = juce::jmin (w / 3, p);
        const int d = powerButton.getX() - m;
        if (d >= 82)
            meters->setBounds (d - 2, 1, m, 30);
        else
            meters->setBounds (80, 1, m - (82 - d), 30);
        typeLabel.setSize (meters->getX() - typeLabel.getX(), typeLabel.getHeight());
        nameLabel.setSize (powerButton.getX() - meters->getWidth(), nameLabel.getHeight());
    }
}

//==============================================================================
void PluginWindowMainComp::buttonClicked (juce::Button* button)
{
    if (plugin == nullptr)
        return;
    // The new value is the opposite of the plug-in's own state, not of the button's toggle state.
    // The button is brought into line by processorStateChanged.
    if (button == &powerButton)
        plugin->setProcessingEnabled (! plugin->isProcessingEnabled(), true);
    else if (button == &bypassButton)
        plugin->setBypassed (! plugin->isBypassed(), true);
    else if (button == &audioMuteButton)
        plugin->setAudioMuted (! plugin->isAudioMuted(), true);
    else if (button == &midiMuteButton)
    {
        // MIDI mute goes through the data module's listen/solo/mute object, which also takes the
        // modifier for an exclusive mute. Without a data module the click does nothing.
        if (dataModule != nullptr)
            dataModule->getListenSoloMute().toggleMidiMute (plugin, HeldModifiers::exclusiveMute());
    }
    else if (button == &isoButton)
        plugin->setIsolated (! plugin->isIsolated(), true);
    else if (button == &closeButton)
    {
        // Closing deletes this header: work on locals from here on.
        auto* windows = manager;
        auto* slot = plugin.get();
        if (auto* set = windows->getActiveViewSet())
            set->setPluginWindowVisible (slot, ! slot->isPluginWindowShown());
        windows->sendChangeMessage();
    }
    else if (button == &optionsButton)
    {
        // The menu may remove the plug-in, and this header with it.
        if (auto* p = plugin.get())
            PluginContextMenu::show (*p, this);
    }
}

void PluginWindowMainComp::editorShown (juce::Label* label, juce::TextEditor& editor)
{
    // The label shows the chain's name before the plug-in's; only the
    // plug-in's own name is edited, so the chain's is not stored into it.
    if (label == &nameLabel && plugin != nullptr)
        editor.setText (plugin->getName(), false);
}

// Stores the typed text as the plug-in's own name. The label returns to the display name when
// processorRenamed runs.
void PluginWindowMainComp::labelTextChanged (juce::Label* label)
{
    if (label == &nameLabel && plugin != nullptr)
        plugin->setProcessorName (nameLabel.getText(), true);
}

// A plug-in snapshot row dropped on the header copies that snapshot into
// this window's plug-in (refused with a message for another plug-in type).
bool PluginWindowMainComp::isInterestedInDragSource (const SourceDetails& details)
{
    // The source component is held weakly, so a row deleted during the drag gives null and the
    // cast refuses it.
    return plugin != nullptr
        && dynamic_cast<PluginSnapshotComp::snapshotListItem*> (details.sourceComponent.get()) != nullptr;
}

void PluginWindowMainComp::itemDropped (const SourceDetails& details)
{
    if (auto* p = plugin.get())
        PluginSnapshotComp::dropSnapshotOnto (details.sourceComponent.get(), *p);
}

void PluginWindowMainComp::processorChanged (VrProcessorBase*)
{
    if (plugin == nullptr)
        return;
    typeLabel.setText (plugin->getDescriptionText(), juce::dontSendNotification);
    // The rest is needed just when the buttons' visibility changes; other changes stop here with
    // the type text refreshed.
    if (plugin->areWindowButtonsHidden() == buttonsHidden)
        return;

    // Set first, since updateSize, getHeaderHeight and resized all work from this flag.
    buttonsHidden = plugin->areWindowButtonsHidden();
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &powerButton, &bypassButton, &audioMuteButton, &midiMuteButton, &isoButton, meters.get() })
        child->setVisible (! buttonsHidden);
    updateSize();
    // Called by hand because setSize lays out again only if the size changes, and without an
    // editor window it stays at 400 x 100.
    resized();
    // The editor window's position depends on the header's height: going from 33 to 16 shifts it
    // by 17 header pixels. The window is therefore told as if it had moved.
    if (auto* window = dynamic_cast<PluginWindow*> (getParentComponent()))
        window->moved();
}

void PluginWindowMainComp::processorRenamed (VrProcessorBase*)
{
    if (plugin == nullptr)
        return;
    // Sent without notification: otherwise labelTextChanged would store the display name, chain
    // name included, as the plug-in's own name.
    nameLabel.setText (plugin->getDisplayName(), juce::dontSendNotification);
}

void PluginWindowMainComp::processorStateChanged (VrProcessorBase*)
{
    if (plugin == nullptr)
        return;
    // No notifications here, because in JUCE they would count as clicks and buttonClicked would
    // flip the state straight back.
    powerButton.setToggleState (plugin->isProcessingEnabled(), juce::dontSendNotification);
    bypassButton.setToggleState (plugin->isBypassed(), juce::dontSendNotification);
    audioMuteButton.setToggleState (plugin->isAudioMuted(), juce::dontSendNotification);
    midiMuteButton.setToggleState (plugin->isMidiMuted(), juce::dontSendNotification);
    isoButton.setToggleState (plugin->isIsolated(), juce::dontSendNotification);
}

void PluginWindowMainComp::componentMovedOrResized (juce::Component&, bool, bool wasResized)
{
    // Moves are ignored, as the header's size depends on the editor window's width and not on its
    // place.
    if (wasResized)
        updateSize();
}
