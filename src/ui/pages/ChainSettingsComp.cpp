/*
 * Edits the settings record of a chain in a dialog. Name, colour and bus changes are written to
 * the record as they are made, while the choices for several chains are collected only when the
 * button row reports. Bus edits go first to the dialog's own two lists, where index 0 is the main
 * bus and index 1 the side chain or aux bus, and are then copied to the record together. The
 * controls are filled silently before the listeners are attached, so opening the dialog changes
 * nothing in the record.
 */
#include "ui/pages/ChainSettingsComp.h"
#include "look/ColourPalette.h"

namespace
{
constexpr int dialogWidth = 400, dialogHeight = 430;
constexpr int sliderTextWidth = 30, sliderTextHeight = 20;
// Must match the number of texts in setUpCombo(), which are indexed up to this value.
constexpr int maxComboChannels = 8;
// Limits both the slider range and the value taken from it in sliderValueChanged().
constexpr int maxSecondBusChannels = 8;
const juce::Colour configurationBand { 0xff585c68 };
const juce::Colour busShade { 0x29000000 };

void setUpLabel (juce::Label& label, const juce::String& name, const juce::String& text, juce::Font font)
{
    label.setName (name);
    label.setComponentID (name);
    label.setText (text, juce::dontSendNotification);
    label.setFont (font);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
}

void setUpSlider (juce::Slider& slider, const juce::String& name, const juce::String& tooltip)
{
    slider.setName (name);
    slider.setComponentID (name);
    slider.setTooltip (tooltip);
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, sliderTextWidth, sliderTextHeight);
    // Whole steps only; 0 is a valid choice and means that the second bus does not exist.
    slider.setRange (0.0, (double) maxSecondBusChannels, 1.0);
}

void setUpCombo (juce::ComboBox& combo, const juce::String& name)
{
    combo.setName (name);
    combo.setComponentID (name);
    combo.setTooltip (TRANS ("Set the number of inputs and outputs for this chain"));
    combo.setEditableText (false);
    combo.setJustificationType (juce::Justification::centredLeft);
    combo.setTextWhenNothingSelected (TRANS ("Mono"));
    combo.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));

    const char* const texts[] = { "Mono", "Stereo", "3 Ch", "4 Ch", "5 Ch", "6 Ch (5.1)", "7 Ch", "8 Ch" };
    // The item id is the channel count itself, so ids and counts are used interchangeably in this
    // dialog. Ids start at 1 because JUCE reserves 0 for "nothing selected".
    for (int n = 1; n <= maxComboChannels; ++n)
        combo.addItem (TRANS (texts[n - 1]), n);
}

// A missing bus counts as 0 channels, which selects nothing in a combo box and shows as 0 on a
// slider.
int channelsOf (const juce::Array<juce::AudioChannelSet>& buses, int index)
{
    return juce::isPositiveAndBelow (index, buses.size()) ? buses.getReference (index).size() : 0;
}
} // namespace

ChainSettingsComp::ChainSettingsComp (ChainSettingsData& recordToEdit, DataModule* dataModule, bool showMultipleChains)
    : multiChainSelector (dataModule), record (recordToEdit), inputBuses (recordToEdit.inputBuses),
      outputBuses (recordToEdit.outputBuses)
{
    const juce::Font bold (15.0f, juce::Font::bold), plain (13.0f);

    setUpLabel (labelName, "labelName", TRANS ("Chain Name:"), bold);

    nameEditor.setName ("nameEditor");
    nameEditor.setComponentID ("nameEditor");
    nameEditor.setTooltip (TRANS ("The name of this chain (e.g. \"Drums\")"));
    nameEditor.setMultiLine (false);
    nameEditor.setReturnKeyStartsNewLine (false);
    nameEditor.setText (record.name, false);

    setUpLabel (labelColor, "labelColor", TRANS ("Chain Color:"), bold);
    colorArea.setName ("colorArea");
    colorArea.setComponentID ("colorArea");

    setUpLabel (labelCfg, "labelCfg", TRANS ("I/O Configuration:"), bold);
    setUpLabel (lblMainBus, "lblMainBus", TRANS ("Main Bus:"), bold);
    setUpLabel (lblInputs, "lblInputs", TRANS ("Inputs:"), plain);
    setUpLabel (lblOutputs, "lblInputs", TRANS ("Outputs:"), plain);

    setUpCombo (comboMainInput, "comboMainInput");
    setUpCombo (comboMainOutput, "comboMainOutput");
    // A bus the list cannot show (none, or more than 8 channels) leaves the
    // box empty, showing "Mono"; the record keeps that bus until a pick.
    comboMainInput.setSelectedId (channelsOf (inputBuses, 0), juce::dontSendNotification);
    comboMainOutput.setSelectedId (channelsOf (outputBuses, 0), juce::dontSendNotification);

    mainBusLink.setName ("mainBusLink");
    mainBusLink.setComponentID ("mainBusLink");
    mainBusLink.setButtonText (TRANS ("Link"));
    // Link starts switched on even if the record has different input and output counts; they stay
    // different until an input count is picked.
    mainBusLink.setToggleState (true, juce::dontSendNotification);

    setUpLabel (lblSideChain, "lblSideChain", TRANS ("Side Chain Input:"), bold);
    setUpSlider (sideChainSlider, "sideChainSilder",
                 TRANS ("Number of channels in the side chain bus. 0 = no side chain"));
    // A side chain of more than 8 channels shows as 8, the end of the range, but stays intact in
    // the record until the slider is moved.
    sideChainSlider.setValue (inputBuses.size() >= 2 ? channelsOf (inputBuses, 1) : 0, juce::dontSendNotification);

    setUpLabel (lblAuxOuts, "lblAuxOuts", TRANS ("Aux Outpus:"), bold);
    setUpSlider (auxSlider, "sideChainSilder", TRANS ("Number of aux channels"));
    auxSlider.setValue (outputBuses.size() >= 2 ? channelsOf (outputBuses, 1) : 0, juce::dontSendNotification);

    multiChainSelector.setName ("multiChainSelector");
    multiChainSelector.setComponentID ("multiChainSelector");
    okCancelButtons.setName ("okCancelButtons");
    okCancelButtons.setComponentID ("okCancelButtons");

    for (auto* child : std::initializer_list<juce::Component*> {
             &labelName, &nameEditor, &labelColor, &colorArea, &labelCfg, &lblMainBus, &lblInputs, &lblOutputs,
             &comboMainInput, &mainBusLink, &comboMainOutput, &lblSideChain, &sideChainSlider, &lblAuxOuts,
             &auxSlider, &multiChainSelector, &okCancelButtons })
        addAndMakeVisible (child);

    // The aux bus is not offered: its value only ever comes from the record.
    lblAuxOuts.setVisible (false);
    auxSlider.setVisible (false);
    // This flag does more than hide the selector: takeMultipleChainsChoices() reads it to decide
    // whether its values count.
    multiChainSelector.setVisible (showMultipleChains);

    okCancelButtons.addChangeListener (this);
    nameEditor.addListener (this);
    colorArea.addMouseListener (this, false);
    comboMainInput.addListener (this);
    comboMainOutput.addListener (this);
    mainBusLink.addListener (this);
    sideChainSlider.addListener (this);
    auxSlider.addListener (this);

    // Comes last because it runs resized(), which places the children and builds the shape that
    // paint() fills.
    setSize (dialogWidth, dialogHeight);
}

ChainSettingsComp::~ChainSettingsComp()
{
    // A colour picker still open must not call back into a deleted dialog.
    if (auto* picker = colourPicker.getComponent())
    {
        picker->removeChangeListener (this);
        // The call-out box owns the picker and closes asynchronously, so the picker can outlive
        // this destructor; that is why the listener is removed before the dismissal.
        if (auto* box = picker->findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    }

    okCancelButtons.removeChangeListener (this);
    nameEditor.removeListener (this);
    colorArea.removeMouseListener (this);
    comboMainInput.removeListener (this);
    comboMainOutput.removeListener (this);
    mainBusLink.removeListener (this);
    sideChainSlider.removeListener (this);
    auxSlider.removeListener (this);
}

//==============================================================================
void ChainSettingsComp::comboBoxChanged (juce::ComboBox* combo)
{
    // The id is the channel count; 0, nothing selected, must not replace a bus.
    const int numChannels = combo->getSelectedId();
    if (numChannels < 1 || numChannels > maxComboChannels)
        return;

    if (combo == &comboMainInput)
    {
        setMainBus (inputBuses, numChannels);
        // The link works in one direction, from input to output. Picking 6 with a stereo output
        // sets input bus 0 at once and moves the output box to 6; its own callback arrives later
        // and sets output bus 0, so until then the record holds 6 in and 2 out.
        if (mainBusLink.getToggleState())
            comboMainOutput.setSelectedId (numChannels, juce::sendNotificationAsync);
    }
    else if (combo == &comboMainOutput)
    {
        setMainBus (outputBuses, numChannels);
    }
}

void ChainSettingsComp::sliderValueChanged (juce::Slider* slider)
{
    // Rounding is not needed, as the slider moves in whole steps; the limit keeps the count within
    // what the second bus offers.
    const int numChannels = juce::jlimit (0, maxSecondBusChannels, (int) slider->getValue());

    if (slider == &sideChainSlider)
        setSecondBus (inputBuses, numChannels);
    else if (slider == &auxSlider)
        setSecondBus (outputBuses, numChannels);
}

// Replaces only index 0, so a side chain or aux bus behind it survives a change of the main bus.
void ChainSettingsComp::setMainBus (juce::Array<juce::AudioChannelSet>& buses, int numChannels)
{
    const auto set = ChainSettingsData::channelSetFor (numChannels);
    if (buses.isEmpty())
        buses.add (set);
    else
        buses.set (0, set);

    copyBusesToRecord();
}

// Adds, replaces or removes the bus at index 1. Starting from a stereo main bus alone, the values
// 2, 1 and 0 in turn give the channel counts [2, 2], [2, 1] and [2]: a count of 0 removes the
// entry instead of leaving an empty bus.
void ChainSettingsComp::setSecondBus (juce::Array<juce::AudioChannelSet>& buses, int numChannels)
{
    if (numChannels == 0)
    {
        if (buses.size() >= 2)
            buses.remove (1);
    }
    else if (buses.size() <= 1)
    {
        buses.add (ChainSettingsData::channelSetFor (numChannels));
    }
    else
    {
        buses.set (1, ChainSettingsData::channelSetFor (numChannels));
    }

    copyBusesToRecord();
}

// Both lists are written whichever one changed; every bus edit has to end here, or the record
// would keep the old layout.
void ChainSettingsComp::copyBusesToRecord()
{
    record.inputBuses = inputBuses;
    record.outputBuses = outputBuses;
}

void ChainSettingsComp::textEditorTextChanged (juce::TextEditor& editor)
{
    if (&editor == &nameEditor)
        record.name = nameEditor.getText();
}

//==============================================================================
void ChainSettingsComp::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The dialog does not listen to the selector's controls, so their values are picked up at this
    // point.
    if (source == &okCancelButtons)
    {
        takeMultipleChainsChoices();
        return;
    }

    // Only the picker opened last may set the colour; the pointer is null once that picker has
    // been deleted.
    if (auto* picker = colourPicker.getComponent(); picker != nullptr && source == picker)
    {
        // The colour is stored opaque, as the picker offers no alpha control; the repaint updates
        // the swatch that paint() draws from the record.
        record.colour = picker->getCurrentColour().withAlpha ((juce::uint8) 0xff).getARGB();
        repaint();
    }
}

void ChainSettingsComp::takeMultipleChainsChoices()
{
    // While the selector is hidden its values were not chosen by the user, so the record's own
    // routing, count and group stay untouched.
    if (! multiChainSelector.isVisible())
        return;

    const auto input = multiChainSelector.getInputSource();
    const auto output = multiChainSelector.getOutputDestination();
    record.inputSourceNode = input.nodeId;
    record.firstInputChannel = input.channel;
    record.outputDestinationNode = output.nodeId;
    record.firstOutputChannel = output.channel;
    record.numberOfChains = juce::roundToInt (multiChainSelector.chainCountSlider.getValue());
    record.timeAlignGroup = (int) multiChainSelector.groupIdSlider.getValue();
    // Sets the mode only when the button is on; otherwise the record keeps the mode it came with.
    if (multiChainSelector.buttonTimeAlign.getToggleState())
        record.delayMode = 1;
}

//==============================================================================
void ChainSettingsComp::mouseDown (const juce::MouseEvent& e)
{
    // The dialog's own clicks arrive in this method as well as those forwarded from the colour
    // area, so the origin has to be checked.
    if (e.eventComponent == &colorArea)
        showColourPicker();
}

void ChainSettingsComp::showColourPicker()
{
    // An earlier picker may still be open; it is let go here because the pointer can track only
    // one, and the destructor detaches only that one.
    if (auto* open = colourPicker.getComponent())
        open->removeChangeListener (this);

    auto picker = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showColourspace, 4, 7);
    picker->setName ("colourSelector");
    picker->setSize (300, 300);
    picker->addChangeListener (this);
    // Has to be noted before the ownership moves to the call-out box. The pointer does not own the
    // picker and becomes null when the box deletes it.
    colourPicker = picker.get();

    // Without a parent component the call-out opens on the desktop, so the area it points to must
    // be given in screen coordinates.
    juce::CallOutBox::launchAsynchronously (std::move (picker), colorArea.getScreenBounds(), nullptr);
}

//==============================================================================
void ChainSettingsComp::paint (juce::Graphics& g)
{
    g.fillAll (colourDarkGrey);

    // The band runs from y 55 to 226 and lies behind the bus controls, the lowest of which ends at
    // 212.
    g.setColour (configurationBand);
    g.fillRect (2, 55, getWidth() - 4, 171);

    g.setColour (busShade);
    g.fillPath (backgroundShape);

    g.setColour (juce::Colour (record.colour));
    // Starts at x 210, y 24, the corner that resized() gives the colour area, so a click on the
    // swatch lands on that component and opens the picker.
    g.fillRect (labelColor.getX() + 5, 24, 100, 24);
}

void ChainSettingsComp::resized()
{
    const int w = getWidth(), h = getHeight();

    labelName.setBounds (0, 3, 150, 20);
    // At the dialog width of 400 this is 197 pixels, so the editor ends at x 200, just before the
    // colour label at 205.
    nameEditor.setBounds (3, 24, juce::roundToInt (0.4925 * w), 24);
    labelColor.setBounds (205, 3, 150, 20);
    colorArea.setBounds (210, 24, 162, 24);
    labelCfg.setBounds (2, 59, 150, 20);
    lblMainBus.setBounds (1, 79, 150, 24);
    lblInputs.setBounds (1, 102, 167, 18);
    lblOutputs.setBounds (215, 102, 167, 18);
    comboMainInput.setBounds (4, 119, 141, 24);
    mainBusLink.setBounds (158, 121, 52, 24);
    comboMainOutput.setBounds (219, 119, 142, 24);
    lblSideChain.setBounds (1, 166, 150, 24);
    sideChainSlider.setBounds (4, 187, 144, 24);
    lblAuxOuts.setBounds (218, 167, 150, 24);
    auxSlider.setBounds (222, 188, 144, 24);
    // The two lowest rows hang from the bottom edge: at a height of 430 the selector covers y 266
    // to 394 and the buttons 400 to 424.
    multiChainSelector.setBounds (1, h - 164, w - 2, 128);
    okCancelButtons.setBounds (w - 214, h - 30, 210, 24);

    // Cleared first, as each layout would otherwise add another outline to the path. The outline
    // is a tab around the main bus title that curves down into a wider panel behind the two combo
    // boxes; its right edge is fixed at 399 to suit the dialog width and does not follow a resize.
    backgroundShape.clear();
    backgroundShape.startNewSubPath (2.0f, 82.0f);
    backgroundShape.lineTo (115.0f, 82.0f);
    backgroundShape.quadraticTo (119.0f, 95.0f, 138.0f, 98.0f);
    backgroundShape.lineTo (399.0f, 97.0f);
    backgroundShape.lineTo (399.0f, 148.0f);
    backgroundShape.lineTo (2.0f, 148.0f);
    backgroundShape.closeSubPath();
}
