/*
 * Edits the routing, channel, mute and thru settings stored in a MIDI route cue. refreshFromCue()
 * carries the cue's state to the screen; label clicks arrive in mouseDown(), which runs one of
 * three menus, lets it change the cue and then refreshes. Choosing another processor or asking for
 * its current settings replaces the stored patch and properties through getCurrentSettings(). The
 * menus hand back their result directly, so the cue or the page may be deleted while one is open,
 * and both are held weakly across that wait. A timer notices a deleted cue and blanks the page.
 */
#include "ui/cues/MidiRouteEditor.h"

#include "base/PromptService.h"
#include "cues/actions/MidiRouteCue.h"
#include "engine/AudioCore.h"
#include "engine/midi/MidiDeviceProcessor.h"
#include "engine/midi/MidiHandler.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "ui/cues/ProcessorCueEditorParts.h"
#include "look/ColourPalette.h"
#include "ui/look/RoutingMenus.h"

namespace
{
constexpr int midiChannel = AudioProcessorGraphMultiThreaded::midiChannelIndex;
// Lies outside the channel numbers 1 to 16 that share the menu, and is passed to setChannel() as
// it stands.
constexpr int allChannelsItem = 99;
constexpr int deletedCueCheckMs = 200;

/** Read once the menu has closed: the keys held as the item was chosen. */
bool modifierHeld()
{
    const auto mods = juce::ModifierKeys::currentModifiers;
    return mods.isShiftDown() || mods.isCommandDown();
}

// The patch is looked up by source, so the number of destinations is the number of points on the
// source's MIDI output. A source with no stored output counts as 0.
int countDestinations (const PatchContainer& patch, juce::uint32 source)
{
    auto* output = patch.findOutput (source, midiChannel);
    return output != nullptr ? output->points.size() : 0;
}

/** The enabled MIDI devices of one direction, ticked when the patch holds
    the connection between the device and the target. */
void addDevices (juce::PopupMenu& menu, const MidiDeviceList& devices, const PatchContainer& patch,
                 juce::uint32 target, bool inputs)
{
    for (int i = 0; i < devices.size(); ++i)
    {
        auto* device = devices.getDeviceProcessor (i);
        if (device == nullptr || ! device->isEnabled())
            continue;

        // The device id doubles as the menu item id, and the menu code casts the result back to an
        // id to make the connection. It has to be non-zero, since a result of 0 means nothing was
        // chosen.
        const auto id = device->getDeviceId();
        // Direction decides the order: an input device is the source and the target its
        // destination, an output device the other way round.
        const bool ticked = inputs ? patch.containsConnection (id, midiChannel, target, midiChannel)
                                   : patch.containsConnection (target, midiChannel, id, midiChannel);
        menu.addItem ((int) id, device->getLabel(), true, ticked);
    }
}
} // namespace

MidiRouteEditor::MidiRouteEditor (Cue& c, DataModule& dm) : PluginCueEditorContentBase (c, dm)
{
    using ProcessorCueEditorParts::setUpLabel;

    setUpLabel (processorLabel);
    addAndMakeVisible (processorLabel);
    setUpProcessorCombo (comboPlugin);
    addAndMakeVisible (comboPlugin);

    inputsBand.bandColour = colourInputBlue;
    inputsBand.title.setText ("Inputs", juce::dontSendNotification);
    outputsBand.bandColour = colourOutputOrange;
    outputsBand.title.setText ("Outputs", juce::dontSendNotification);
    addAndMakeVisible (inputsBand);
    addAndMakeVisible (outputsBand);

    for (auto* label : { &midiInputLabel, &chLabelLabel, &chLabel, &midiOutputLabel })
    {
        setUpLabel (*label);
        label->setColour (juce::Label::textColourId, juce::Colours::white);
    }
    chLabel.setTooltip ("Click to select incoming midi channel");

    midiMuteButton.setButtonText ("Mute");
    midiMuteButton.setTooltip ("Mute MIDI input (See manual for details)");
    midiMuteButton.setColour (juce::TextButton::buttonOnColourId, colourAlertPink);
    // The button does not flip itself when clicked; buttonClicked() stores the opposite of the
    // shown state and the refresh then updates the button.
    midiMuteButton.setClickingTogglesState (false);

    midiThruCheck.setButtonText ("Midi thru");
    midiThruCheck.setColour (juce::ToggleButton::textColourId, juce::Colours::white);

    setUpLabel (recallLabel);

    recallPatchBtn.setButtonText ("Routing");
    recallMuteBtn.setButtonText ("Mute");
    recallModBtn.setButtonText ("Modifiers");
    recallFilterBtn.setButtonText ("Filter");
    recallZonesBtn.setButtonText ("Key-Zones");

    btnGetSettings.setButtonText ("Get Current Settings");
    btnGetSettings.setTooltip ("Get the current settings from the plugin");

    // Later children lie on top: the channel label and "Midi thru" take the
    // clicks where the wide connection labels reach under them.
    for (juce::Component* child : std::initializer_list<juce::Component*> {
             &midiInputLabel, &chLabelLabel, &chLabel, &midiMuteButton, &midiOutputLabel, &midiThruCheck,
             &modifiersTab, &recallLabel, &recallPatchBtn, &recallMuteBtn, &recallModBtn, &recallFilterBtn,
             &recallZonesBtn, &btnGetSettings })
    {
        child->setComponentID (child->getName());
        addAndMakeVisible (child);
    }

    for (juce::Button* button : std::initializer_list<juce::Button*> {
             &midiMuteButton, &midiThruCheck, &recallPatchBtn, &recallMuteBtn, &recallModBtn, &recallFilterBtn,
             &recallZonesBtn, &btnGetSettings })
        button->addListener (this);

    for (auto* label : { &midiInputLabel, &midiOutputLabel, &chLabel })
        label->addMouseListener (this, false);

    comboPlugin.addListener (this);
    setSize (600, 400);
    refreshFromCue();
    startTimer (deletedCueCheckMs);
}

void MidiRouteEditor::timerCallback()
{
    if (getCue() != nullptr)
        return;

    stopTimer();
    refreshFromCue();
}

MidiRouteEditor::~MidiRouteEditor()
{
    modifiersTab.midiProperties = nullptr;
    // The cue may outlive the page and would otherwise go on calling a destroyed listener. If the
    // cue went first, the weak reference gives null and there is nothing to detach.
    if (auto* cue = dynamic_cast<MidiRouteCue*> (listenedCue.get()))
        cue->midiProps.removeChangeListener (this);
}

MidiRouteCue* MidiRouteEditor::getRouteCue() const
{
    return dynamic_cast<MidiRouteCue*> (getCue());
}

// Rebuilds the page from the cue. The toggles and labels are set with dontSendNotification, so
// filling them in does not come back through the listeners as an edit.
void MidiRouteEditor::refreshFromCue()
{
    auto* cue = getRouteCue();

    if (cue == nullptr)
    {
        modifiersTab.midiProperties = nullptr;
        modifiersTab.refresh();
        comboPlugin.clear (juce::dontSendNotification);
        for (auto* label : { &midiInputLabel, &midiOutputLabel, &chLabel })
            label->setText ("--", juce::dontSendNotification);
        return;
    }

    fillProcessorCombo (comboPlugin, cue, true);

    modifiersTab.midiProperties = &cue->midiProps;
    modifiersTab.refresh();
    // The page registers only when the cue is not the one it already listens to, however often it
    // refreshes. listenedCue also tells the destructor where to detach.
    if (listenedCue.get() != cue)
    {
        cue->midiProps.addChangeListener (this);
        listenedCue = cue;
    }

    auto* processor = getSelectedProcessor (comboPlugin);
    // Set on each refresh, so a label disabled for a processor without MIDI input or output comes
    // back when another is chosen.
    midiInputLabel.setEnabled (processor != nullptr);
    midiOutputLabel.setEnabled (processor != nullptr);

    midiThruCheck.setToggleState (cue->midiProps.midiThru.load(), juce::dontSendNotification);
    midiMuteButton.setToggleState (cue->midiProps.midiMute.load(), juce::dontSendNotification);
    recallPatchBtn.setToggleState (cue->recallPatch, juce::dontSendNotification);
    recallMuteBtn.setToggleState (cue->recallMute, juce::dontSendNotification);
    recallModBtn.setToggleState (cue->recallModifiers, juce::dontSendNotification);
    recallFilterBtn.setToggleState (cue->recallFilters, juce::dontSendNotification);
    recallZonesBtn.setToggleState (cue->recallZones, juce::dontSendNotification);

    juce::String inputText ("Not Connected"), outputText ("Not Connected");
    if (auto* router = getDataModule().getRouter())
    {
        const auto target = (juce::uint32) cue->getPluginId();
        router->getMidiConnectionText (inputText, target, true, &cue->midiPatch);
        router->getMidiConnectionText (outputText, target, false, &cue->midiPatch);
    }
    midiInputLabel.setText (inputText, juce::dontSendNotification);
    midiOutputLabel.setText (outputText, juce::dontSendNotification);
    chLabel.setText (cue->midiProps.getChannelsText(), juce::dontSendNotification);

    // Runs after the connection text is set, so that "Not supported" replaces it. Disabling the
    // label also stops mouseDown() from opening its menu.
    if (processor != nullptr && ! processor->hasRoutableMidiInput())
    {
        midiInputLabel.setText ("Not supported", juce::dontSendNotification);
        midiInputLabel.setEnabled (false);
    }

    if (processor != nullptr && ! processor->hasRoutableMidiOutput())
    {
        midiOutputLabel.setText ("Not supported", juce::dontSendNotification);
        midiOutputLabel.setEnabled (false);
    }
}

// With no processor selected this returns before touching the cue. The patch is emptied before the
// capture, so without a router it ends up empty rather than keeping old connections.
void MidiRouteEditor::getCurrentSettings()
{
    auto* cue = getRouteCue();
    auto* processor = getSelectedProcessor (comboPlugin);
    if (cue == nullptr || processor == nullptr)
        return;

    cue->midiPatch.clear();
    cue->midiProps.copyFrom (processor->getMidiProperties(), true);
    if (auto* router = getDataModule().getRouter())
        router->captureProcessorMidiPatch (processor, &cue->midiPatch);

    refreshFromCue();
}

void MidiRouteEditor::comboBoxChanged (juce::ComboBox* comboBox)
{
    auto* cue = getRouteCue();
    if (comboBox != &comboPlugin || cue == nullptr)
        return;

    // The stored connections belong to the previous target. getCurrentSettings() clears the patch
    // as well, but returns early when no processor is selected, so this call covers that case.
    cue->midiPatch.clear();
    cue->setTargetProcessor (getSelectedProcessor (comboPlugin), true);
    getCurrentSettings();
}

void MidiRouteEditor::buttonClicked (juce::Button* button)
{
    auto* cue = getRouteCue();
    if (cue == nullptr)
        return;

    // The toggle buttons have already flipped by now, so their state is the new value; the mute
    // button has not, so its state is the old one. A muted cue shows the button on, and a click
    // then stores false.
    const bool on = button->getToggleState();

    if (button == &midiMuteButton)
    {
        cue->midiProps.midiMute.store (! on);
        refreshFromCue();
    }
    else if (button == &midiThruCheck)
    {
        cue->midiProps.midiThru.store (on);
    }
    else if (button == &btnGetSettings)
    {
        getCurrentSettings();
    }
    else
    {
        if (button == &recallPatchBtn)
            cue->recallPatch = on;
        else if (button == &recallMuteBtn)
            cue->recallMute = on;
        else if (button == &recallModBtn)
            cue->recallModifiers = on;
        else if (button == &recallFilterBtn)
            cue->recallFilters = on;
        else if (button == &recallZonesBtn)
            cue->recallZones = on;
        else
            return;

        // The recall flags are set as plain fields, which announces nothing, so the cue's
        // listeners are told here.
        cue->sendChangeMessage();
    }
}

void MidiRouteEditor::mouseDown (const juce::MouseEvent& event)
{
    auto* cue = getRouteCue();
    auto* clicked = event.eventComponent;

    // Also turns away clicks on labels that refreshFromCue() disabled, and cues with no target,
    // since a connection needs the target's id at one end.
    if (cue == nullptr || clicked == nullptr || ! clicked->isEnabled() || cue->getPluginId() == 0)
        return;

    const auto target = (juce::uint32) cue->getPluginId();
    juce::Component::SafePointer<MidiRouteEditor> self (this);

    if (clicked == &midiInputLabel)
        showInputMenu (*cue, target);
    else if (clicked == &midiOutputLabel)
        showOutputMenu (*cue, target);
    else if (clicked == &chLabel)
        showChannelMenu (*cue);
    else
        return;

    if (self != nullptr)
        refreshFromCue();
}

// Once the menu has closed, the code uses only locals and the cue, not the page, which may be
// gone; keep it so when adding steps. The patch reference points into the cue, so it must not be
// used after the menu until weakCue has been checked.
void MidiRouteEditor::showInputMenu (MidiRouteCue& cue, juce::uint32 target)
{
    juce::WeakReference<Cue> weakCue (&cue);
    auto& patch = cue.midiPatch;

    juce::PopupMenu menu;
    menu.addItem (Router::notConnectedItemId, "Not Connected");
    if (auto* core = getDataModule().getAudioCore())
        addDevices (menu, core->getMidiHandler().getInputList(), patch, target, true);
    if (auto* router = getDataModule().getRouter())
        RoutingMenus::fillMidiRoutingMenu (menu, *router, target, true, &patch);

    const int result = PromptService::get().showMenu (menu);
    if (result == 0 || weakCue == nullptr)
        return;

    // Repeats until the count is 0, so it depends on each call taking away at least one
    // connection.
    const auto removeAllSources = [&patch, target] {
        while (patch.countSourcesOf (target, midiChannel) > 0)
            patch.removeConnectionTo (target, midiChannel, false);
    };

    if (result == Router::notConnectedItemId)
    {
        removeAllSources();
        return;
    }

    const auto source = (juce::uint32) result;
    // Counted before any change, because the count selects between replacing and toggling. With
    // only A stored, a plain choice of B leaves only B. With A and B stored, choosing A removes it
    // and leaves B, and the next plain choice replaces B.
    const int stored = patch.countSourcesOf (target, midiChannel);

    if (stored >= 2 || modifierHeld())
    {
        if (patch.containsConnection (source, midiChannel, target, midiChannel))
            patch.removeMidiConnection (source, target);
        else
            patch.addConnection (source, midiChannel, target, midiChannel);
    }
    else
    {
        removeAllSources();
        patch.addConnection (source, midiChannel, target, midiChannel);
    }
}

// Mirrors showInputMenu() with the target as the source. Since the patch is looked up by source,
// one removeOutput() call takes the place of the loop used for inputs. The same rule holds after
// the menu: no use of the page, and none of the patch before the weakCue check.
void MidiRouteEditor::showOutputMenu (MidiRouteCue& cue, juce::uint32 target)
{
    juce::WeakReference<Cue> weakCue (&cue);
    auto& patch = cue.midiPatch;

    juce::PopupMenu menu;
    menu.addItem (Router::notConnectedItemId, "Not Connected");
    if (auto* core = getDataModule().getAudioCore())
        addDevices (menu, core->getMidiHandler().getOutputList(), patch, target, false);
    if (auto* router = getDataModule().getRouter())
        RoutingMenus::fillMidiRoutingMenu (menu, *router, target, false, &patch);

    const int result = PromptService::get().showMenu (menu);
    if (result == 0 || weakCue == nullptr)
        return;

    if (result == Router::notConnectedItemId)
    {
        patch.removeOutput (target, midiChannel, false);
        return;
    }

    const auto destination = (juce::uint32) result;

    if (countDestinations (patch, target) >= 2 || modifierHeld())
    {
        if (patch.containsConnection (target, midiChannel, destination, midiChannel))
            patch.removeMidiConnection (target, destination);
        else
            patch.addConnection (target, midiChannel, destination, midiChannel);
    }
    else
    {
        patch.removeOutput (target, midiChannel, false);
        patch.addConnection (target, midiChannel, destination, midiChannel);
    }
}

void MidiRouteEditor::showChannelMenu (MidiRouteCue& cue)
{
    juce::WeakReference<Cue> weakCue (&cue);
    const auto& channels = cue.midiProps.getChannels();

    juce::PopupMenu menu;
    // An empty channel list stands for all channels, so "All" is ticked then and no number is.
    menu.addItem (allChannelsItem, "All", true, channels.isEmpty());
    for (int channel = 1; channel <= 16; ++channel)
        menu.addItem (channel, juce::String (channel), true, channels.contains (channel));

    const int result = PromptService::get().showMenu (menu);
    if (result <= 0 || weakCue == nullptr)
        return;

    // The second argument is true for a plain choice, which replaces, and false with shift or
    // command, which toggles. With channel 1 stored, holding shift and choosing 5 calls setChannel
    // (5, false, true).
    cue.midiProps.setChannel (result, ! modifierHeld(), true);
}

void MidiRouteEditor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x17000000));
    g.fillRect (0, 0, 236, 152);
}

void MidiRouteEditor::resized()
{
    const int w = getWidth();
    // Only a few widths scale with the page; the other bounds are fixed. At 600 the input label is
    // 360 wide (0.5995 x 600 = 359.7) and so runs under the channel labels at 139 and 163.
    const auto fraction = [w] (double f) { return juce::roundToInt (w * f); };

    processorLabel.setBounds (0, 0, 150, 15);
    comboPlugin.setBounds (0, 15, 228, 24);
    inputsBand.setBounds (1, 49, 234, 16);
    midiInputLabel.setBounds (0, 65, fraction (0.5995), 24);
    chLabelLabel.setBounds (139, 65, 33, 24);
    chLabel.setBounds (163, 65, 48, 24);
    midiMuteButton.setBounds (5, 91, 64, 18);
    outputsBand.setBounds (1, 111, 234, 16);
    midiOutputLabel.setBounds (0, 127, fraction (0.236), 24);
    midiThruCheck.setBounds (151, 127, 81, 24);

    recallLabel.setBounds (237, 4, 150, 15);
    recallPatchBtn.setBounds (237, 19, 72, 24);
    recallMuteBtn.setBounds (305, 19, 72, 24);
    recallModBtn.setBounds (359, 19, 88, 24);
    recallFilterBtn.setBounds (441, 19, 64, 24);
    recallZonesBtn.setBounds (494, 19, 96, 24);
    btnGetSettings.setBounds (237, 48, 152, 24);
    modifiersTab.setBounds (243, 81, fraction (0.5319), 71);
}
