/*
 * Builds the MIDI page: an input and an output device table, buttons to add and remove devices,
 * and buttons to load or save the default setup. The tables show the handler's lists through two
 * models, while the buttons call the handler directly. Change messages from the handler and both
 * lists refresh the tables. The page is registered with all three until its destructor runs, so
 * the handler and its lists must outlive it.
 */
#include "ui/options/MidiOptionsComponent.h"
#include "base/PromptService.h"
#include "engine/midi/MidiHandler.h"
#include "look/EmbeddedImages.h"
#include "ui/options/OptionsControls.h"

namespace
{
// The sortable flag is left out, so a header click does not ask for another row order; the models
// take rows as list indexes.
constexpr auto columnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                             | juce::TableHeaderComponent::draggable
                             | juce::TableHeaderComponent::appearsOnColumnMenu;

void name (juce::Component& component, const juce::String& text)
{
    component.setName (text);
    component.setComponentID (text);
}

void setUpImageButton (juce::Component& page, juce::Button::Listener& listener, juce::ImageButton& button,
                       const juce::String& buttonName, const juce::String& tooltip, const EmbeddedImage& normal,
                       const EmbeddedImage& over)
{
    name (button, buttonName);
    button.setTooltip (tooltip);
    // The button takes the image's size and rescales the image in proportion if resized. No down
    // image is given, so a pressed button shows the over image.
    button.setImages (true, true, true, normal.getImage(), 1.0f, {}, over.getImage(), 1.0f, {}, {}, 1.0f, {});
    button.addListener (&listener);
    page.addAndMakeVisible (button);
}

void setUpTable (juce::Component& page, juce::TableListBox& table, const juce::String& tableName, bool withThru)
{
    name (table, tableName);
    auto& header = table.getHeader();
    // The ids 1 to 4 must match MidiDeviceTable::ColumnIds, by which the models decide what a cell
    // shows and what a click does. After the id come the width, the minimum width and the maximum,
    // where -1 means no limit.
    header.addColumn (TRANS ("Use"), 1, 30, 30, -1, columnFlags);
    header.addColumn (TRANS ("User Label"), 2, 155, 60, -1, columnFlags);
    header.addColumn (TRANS ("Hardware Device"), 3, 155, 60, -1, columnFlags);
    if (withThru)
        header.addColumn (TRANS ("MIDI Thru / Direct Out"), 4, 155, 60, -1, columnFlags);
    // Turns off the header's menu for hiding columns, although the columns are flagged to appear
    // on it.
    header.setPopupMenuActive (false);
    page.addAndMakeVisible (table);
}

void setUpTextButton (juce::Component& page, juce::Button::Listener& listener, juce::TextButton& button,
                      const juce::String& buttonName, const juce::String& text, const juce::String& tooltip)
{
    name (button, buttonName);
    button.setButtonText (text);
    button.setTooltip (tooltip);
    button.addListener (&listener);
    page.addAndMakeVisible (button);
}
} // namespace

MidiOptionsComponent::MidiOptionsComponent (MidiHandler& h)
    : handler (h), inputModel (h.getInputList()), outputModel (h.getOutputList())
{
    OptionsControls::addCaption (*this, midiInputPatchLabel, "midiInputPatchLabel", TRANS ("MIDI Input Patch"));
    OptionsControls::addCaption (*this, midiOutputPatchLabel, "midiOutputPatchLabel", TRANS ("MIDI Output Patch"));
    for (auto* caption : { &midiInputPatchLabel, &midiOutputPatchLabel })
        caption->setColour (juce::Label::textColourId, juce::Colours::white);

    auto& inputs = handler.getInputList();
    auto& outputs = handler.getOutputList();

    setUpTable (*this, inputPatchList, "inputPatchList", true);
    inputPatchList.setModel (&inputModel);
    // The model needs its table as well, to repaint it after an edit. Both models draw with the
    // page's one tableLook.
    inputModel.setTable (&inputPatchList, &tableLook);
    setUpImageButton (*this, *this, buttonAddInputDevice, "buttonAddInputDevice", TRANS ("Add a new input device"),
                      EmbeddedImages::AddDeviceImage, EmbeddedImages::AddDeviceOverImage);
    setUpImageButton (*this, *this, buttonRemoveInputDevice, "buttonRemoveInputDevice",
                      TRANS ("Remove the selected input device"), EmbeddedImages::RemoveDeviceImage,
                      EmbeddedImages::RemoveDeviceOverImage);

    setUpTable (*this, outputPatchList, "outputPatchList", false);
    outputPatchList.setModel (&outputModel);
    outputModel.setTable (&outputPatchList, &tableLook);
    setUpImageButton (*this, *this, buttonAddOutputDevice, "buttonAddOutputDevice", TRANS ("Add a new output device"),
                      EmbeddedImages::AddDeviceImage, EmbeddedImages::AddDeviceOverImage);
    setUpImageButton (*this, *this, buttonRemoveOutputDevice, "buttonRemoveOutputDevice",
                      TRANS ("Remove the selected output device"), EmbeddedImages::RemoveDeviceImage,
                      EmbeddedImages::RemoveDeviceOverImage);

    setUpTextButton (*this, *this, restoreDefaultButton, "RestoreDefaultButton", TRANS ("Load Default"),
                     TRANS ("Restores the patch to the default settings"));
    setUpTextButton (*this, *this, saveDefaultButton, "SaveDefaultButton", TRANS ("Use As Default"),
                     TRANS ("Sets the current patch as the default"));

    // Changes from elsewhere (a project loaded, a device removed) show too.
    handler.addChangeListener (this);
    // Edits made in the tables arrive this way too, as the models send their list's change
    // message.
    inputs.addChangeListener (this);
    outputs.addChangeListener (this);

    refreshTables();
    setSize (555, 400);
}

MidiOptionsComponent::~MidiOptionsComponent()
{
    auto& inputs = handler.getInputList();
    auto& outputs = handler.getOutputList();
    outputs.removeChangeListener (this);
    inputs.removeChangeListener (this);
    handler.removeChangeListener (this);
    // The tables let go of their models while both still exist, whatever order the members are
    // destroyed in.
    inputPatchList.setModel (nullptr);
    outputPatchList.setModel (nullptr);
}

void MidiOptionsComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void MidiOptionsComponent::resized()
{
    // Only the tables stretch with the width: at 555 they are 535 wide. The vertical positions are
    // fixed.
    const int w = getWidth();
    midiInputPatchLabel.setBounds (4, 3, 150, 24);
    inputPatchList.setBounds (10, 29, w - 20, 187);
    buttonAddInputDevice.setBounds (9, 223, 21, 21);
    buttonRemoveInputDevice.setBounds (36, 223, 21, 21);
    midiOutputPatchLabel.setBounds (4, 271, 150, 24);
    outputPatchList.setBounds (9, 296, w - 20, 160);
    buttonAddOutputDevice.setBounds (9, 463, 21, 21);
    buttonRemoveOutputDevice.setBounds (37, 463, 21, 21);
    restoreDefaultButton.setBounds (4, 506, 109, 24);
    saveDefaultButton.setBounds (120, 506, 109, 24);
}

void MidiOptionsComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshTables();
}

void MidiOptionsComponent::refreshTables()
{
    for (auto* table : { &inputPatchList, &outputPatchList })
    {
        // updateContent re-reads the row count and refreshes the label editors. The repaint
        // redraws the painted cells, whose content may have changed with the number of rows the
        // same.
        table->updateContent();
        table->repaint();
    }
}

void MidiOptionsComponent::buttonClicked (juce::Button* button)
{
    // With no row selected, getLastRowSelected gives -1, and the remove branches pass that on to
    // the handler.
    if (button == &buttonAddInputDevice)
        handler.addInputDevice (-1, -1, TRANS ("New Input Device"), true);
    else if (button == &buttonAddOutputDevice)
        handler.addOutputDevice (-1, -1, TRANS ("New Output Device"), true);
    else if (button == &buttonRemoveInputDevice)
        handler.removeInputDevice (inputPatchList.getLastRowSelected());
    else if (button == &buttonRemoveOutputDevice)
        handler.removeOutputDevice (outputPatchList.getLastRowSelected());
    else if (button == &restoreDefaultButton)
        loadDefault();
    else if (button == &saveDefaultButton)
    {
        // Success is silent; a failure brings up a message with the reason from the result.
        if (const auto saved = handler.saveDefaultDeviceSetup(); saved.failed())
            PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Default not saved"),
                                              saved.getErrorMessage());
    }

    // Change messages are delivered later, so the tables are refreshed here to show the outcome as
    // soon as the click is handled.
    refreshTables();
}

void MidiOptionsComponent::loadDefault()
{
    // The answer is awaited before anything changes, and Cancel leaves devices and routing as they
    // are. The tables are refreshed by buttonClicked afterwards.
    if (PromptService::get().askOkCancel (
            juce::MessageBoxIconType::WarningIcon, TRANS ("Load Default Midi Devices"),
            TRANS ("Loading the default midi devices will clear all midi routing in the current project\n"
                   "Are you sure you want to reset the patch and load the default devices?")))
        handler.loadDefaultDeviceSetup();
}
