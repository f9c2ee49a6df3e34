/*
 * Builds the page from two channel tables and a set of buttons, and turns each press into a call
 * on a table, its model or the audio core. Labels travel from the core into one XML value of a
 * properties file; the whole set-up travels through a ValueTree to an XML file and back. Loading
 * runs in a fixed order: choose, parse, check the content, apply, broadcast, refresh. Each refusal
 * returns before the core is touched, which is what lets its message say that the channels were
 * left as they were.
 */
#include "ui/options/AudioChannelOptionsComp.h"
#include "base/AppData.h"
#include "base/PromptService.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"
#include "engine/AudioCore.h"
#include "engine/ids/ProjectIds.h"
#include "ui/options/OptionsControls.h"

namespace
{
// Root type of the tree that saveSetupToFile() writes. loadSetupFromFile() does not compare it; it
// recognises a set-up by its IOdeviceProperties child.
const juce::Identifier audioChannelsType { "AudioChannels" };
const juce::String filePattern { "*.xml" };

// The name doubles as component ID and stays untranslated, while text and tooltip come through
// TRANS. The page only shows the button and listens to it: the button remains a member of the
// page, and addAndMakeVisible() takes no ownership.
void addButton (juce::Component& page, juce::Button::Listener& listener, juce::TextButton& button,
                const juce::String& name, const juce::String& text, const juce::String& tooltip)
{
    button.setName (name);
    button.setComponentID (name);
    button.setButtonText (text);
    button.setTooltip (tooltip);
    button.addListener (&listener);
    page.addAndMakeVisible (button);
}

// The colour is set after addCaption(), so white wins over whatever colour the shared helper may
// give the label.
void addWhiteCaption (juce::Component& page, juce::Label& label, const juce::String& name, const juce::String& text)
{
    OptionsControls::addCaption (page, label, name, text);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
}
} // namespace

// The page and both lists hold the core by reference, and the lists unregister from it in their
// destructors, so the core must outlive the page.
AudioChannelOptionsComp::AudioChannelOptionsComp (AudioCore& c)
    : core (c),
      inputPatchList (c, AudioChannelSelectionList::inputs),
      outputPatchList (c, AudioChannelSelectionList::outputs)
{
    setName ("AudioChannelOptionsComp");
    setComponentID ("AudioChannelOptionsComp");

    addButton (*this, *this, btnEnableAllInputs, "btnEnableAllInputs", TRANS ("Enable All"),
               TRANS ("Enable all available inputs"));
    inputPatchList.setName ("inputPatchList");
    inputPatchList.setComponentID ("inputPatchList");
    addAndMakeVisible (inputPatchList);
    outputPatchList.setName ("OutputPatchList");
    outputPatchList.setComponentID ("OutputPatchList");
    addAndMakeVisible (outputPatchList);
    addWhiteCaption (*this, audioInputsLabel, "audioInputsLabel", TRANS ("Audio Inputs"));
    addWhiteCaption (*this, audioOutputsLabel, "audioOutputsLabel", TRANS ("Audio Outputs"));
    OptionsControls::addCaption (*this, warningLabel, "warningLabel",
                                 TRANS ("Warning!\nEnabling or disabling inputs/outputs might change/shuffle the "
                                        "current audio routing in the project"),
                                 12.0f);
    warningLabel.setColour (juce::Label::textColourId, juce::Colour (warningColour));
    addButton (*this, *this, restoreDefaultButton, "RestoreDefaultButton", TRANS ("Load Default Labels"),
               TRANS ("Loads the user labels previously saved using the Use As Default button"));
    addButton (*this, *this, saveDefaultButton, "SaveDefaultButton", TRANS ("Save Default Labels"),
               TRANS ("Sets the current user labels as the default channel names for new projects"));
    addWhiteCaption (*this, defaultLabel, "defaultLabel", TRANS ("User Labels:"));
    addButton (*this, *this, btnEnableSelected, "btnEnableSelected", TRANS ("Enable Selected"),
               TRANS ("Enable all selected inputs"));
    addButton (*this, *this, btnDisableSelected, "btnDisableSelected", TRANS ("Disable Selected"),
               TRANS ("Disable all selected inputs"));
    addButton (*this, *this, btnEnableAllOutputs, "btnEnableAllOutputs", TRANS ("Enable All"),
               TRANS ("Enable all available outputs"));
    addButton (*this, *this, btnEnableSelectedOutputs, "btnEnableSelectedOutputs", TRANS ("Enable Selected"),
               TRANS ("Enable all selected outputs"));
    addButton (*this, *this, btnDisableSelectedOutputs, "btnDisableSelectedOutputs", TRANS ("Disable Selected"),
               TRANS ("Disable all selected outputs"));
    addButton (*this, *this, saveChannelsButton, "saveChannelsButton", TRANS ("Save setup to file"),
               TRANS ("Save the audio channel setup to a file"));
    addButton (*this, *this, loadChannelsButton, "loadChannelsButton", TRANS ("Load setup from file"),
               TRANS ("Load the channels setup from a file"));
    addWhiteCaption (*this, activeChannelsLabel, "ActiveChannels", TRANS ("Active Channels:"));

    // setSize() calls resized(), which gives the children their first places.
    setSize (600, 400);
}

AudioChannelOptionsComp::~AudioChannelOptionsComp() = default;

void AudioChannelOptionsComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

// Heights and vertical positions are fixed; only the warning and the two lists follow the page's
// width. At a width of 600 the lists are 600 - 20 = 580 wide and the warning 0.98 * 600 = 588. The
// last row of buttons ends at y = 594 + 24 = 618.
void AudioChannelOptionsComp::resized()
{
    const int w = getWidth();
    warningLabel.setBounds (4, 6, proportionOfWidth (0.98f), 42);
    audioInputsLabel.setBounds (4, 45, 150, 24);
    inputPatchList.setBounds (8, 69, w - 20, 195);
    btnEnableAllInputs.setBounds (8, 272, 128, 24);
    btnEnableSelected.setBounds (141, 272, 128, 24);
    btnDisableSelected.setBounds (272, 272, 128, 24);
    audioOutputsLabel.setBounds (4, 305, 150, 24);
    outputPatchList.setBounds (8, 329, w - 20, 193);
    btnEnableAllOutputs.setBounds (7, 529, 128, 24);
    btnEnableSelectedOutputs.setBounds (140, 529, 128, 24);
    btnDisableSelectedOutputs.setBounds (271, 529, 128, 24);
    defaultLabel.setBounds (0, 570, 150, 24);
    activeChannelsLabel.setBounds (275, 570, 150, 24);
    saveDefaultButton.setBounds (8, 594, 130, 24);
    restoreDefaultButton.setBounds (142, 594, 120, 24);
    saveChannelsButton.setBounds (279, 594, 120, 24);
    loadChannelsButton.setBounds (403, 594, 120, 24);
}

// Both calls are needed. updateContent() asks for the row count again and refreshes the cell
// components, which hold the user labels as text of their own; repaint() redraws the ticks and
// device labels, which are painted straight into the rows.
void AudioChannelOptionsComp::refreshLists()
{
    for (auto* list : { &inputPatchList, &outputPatchList })
    {
        list->updateContent();
        list->repaint();
    }
}

// Finds the action by comparing addresses, so a new button needs a branch here as well as its
// addButton() call. The branches that switch channels need no refresh, because the list and its
// model repaint themselves after the change.
void AudioChannelOptionsComp::buttonClicked (juce::Button* button)
{
    if (button == &btnEnableAllInputs)
        inputPatchList.enableAllChannels();
    else if (button == &btnEnableAllOutputs)
        outputPatchList.enableAllChannels();
    else if (button == &btnEnableSelected)
        inputPatchList.getChannelModel().setSelectedChannelsActive (true);
    else if (button == &btnDisableSelected)
        inputPatchList.getChannelModel().setSelectedChannelsActive (false);
    else if (button == &btnEnableSelectedOutputs)
        outputPatchList.getChannelModel().setSelectedChannelsActive (true);
    else if (button == &btnDisableSelectedOutputs)
        outputPatchList.getChannelModel().setSelectedChannelsActive (false);
    else if (button == &restoreDefaultButton)
    {
        // Loading replaces labels inside the core only; the cells keep their old text until
        // refreshLists() fetches it again.
        core.loadDefaultChannelLabels();
        refreshLists();
    }
    else if (button == &saveDefaultButton)
        saveDefaultLabels();
    else if (button == &saveChannelsButton)
        saveSetupToFile();
    else if (button == &loadChannelsButton)
        loadSetupFromFile();
}

// Stores the labels as one XML value: a root holding AudioUserLabels, which holds InputLabels and
// OutputLabels, each with one label element per entry. A list with the entries "Voice" and ""
// gives two elements, the second with empty text, so an entry's position still tells its channel.
void AudioChannelOptionsComp::saveDefaultLabels()
{
    auto problem = juce::Result::ok();
    auto file = openAppDataPropertiesFile (AudioCore::defaultLabelsFileName, &problem);
    // Without a file there is nowhere to write; the reason comes back through the Result passed by
    // address.
    if (file == nullptr)
    {
        PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Labels not saved"),
                                          problem.getErrorMessage());
        return;
    }

    // The root lives on the stack and owns all elements created below it, so the raw pointers here
    // must not be deleted or kept beyond this method.
    juce::XmlElement root ("root");
    auto* labels = root.createNewChildElement (ProjectIds::AudioUserLabels.toString());
    auto addList = [labels] (const juce::Identifier& name, const juce::StringArray& entries)
    {
        auto* list = labels->createNewChildElement (name.toString());
        for (auto& entry : entries)
            list->createNewChildElement (ProjectIds::label.toString())->addTextElement (entry);
    };
    addList (ProjectIds::InputLabels, core.getInputUserLabels());
    addList (ProjectIds::OutputLabels, core.getOutputUserLabels());

    // setValue() turns the XML into text at once, so the file does not depend on the root
    // afterwards.
    file->setValue (ProjectIds::UserLabels.toString(), &root);
    // Writes only if a value has changed since the last save.
    file->saveIfNeeded();
}

// Asks for a file, settles its final name, collects the core's state and writes it. A cancelled
// question ends the method before the core is read or anything is written.
void AudioChannelOptionsComp::saveSetupToFile()
{
    auto& prompts = PromptService::get();
    const auto chosen = prompts.chooseFileToSave (TRANS ("Save Audio Channels Settings"), {}, filePattern);
    // No value and an empty File both count as no choice.
    if (! chosen.has_value() || *chosen == juce::File())
        return;

    // Replaces an extension or adds one: "stage.txt" and "stage" both become "stage.xml".
    const auto target = chosen->withFileExtension ("xml");

    // The chooser asked about the name it was given; the file really
    // written is another one when the extension changed.
    if (target != *chosen && target.existsAsFile()
        && ! prompts.askOkCancel (juce::MessageBoxIconType::WarningIcon, TRANS ("File already exists"),
                                  target.getFullPathName() + TRANS (" already exists.\nDo you want to replace it?"),
                                  TRANS ("Replace"), TRANS ("Cancel")))
        return;

    // A ValueTree is a handle on shared data, so what the core adds to it is visible here after
    // the call.
    juce::ValueTree setup (audioChannelsType);
    core.writeToValueTree (setup);

    const auto xml = setup.createXml();
    // A tree that gives no XML becomes a failed Result, so that this case and a failed write end
    // in the same message below.
    const auto written = xml != nullptr ? SafeFileWriter::writeXml (target, *xml)
                                        : juce::Result::fail (TRANS ("The set-up could not be converted"));
    if (written.failed())
        prompts.showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Audio channels not saved"),
                             target.getFullPathName() + ":\n" + written.getErrorMessage());
}

// Nothing reaches the core until the file has been parsed and recognised, so a wrong or damaged
// file cannot leave the channels half changed.
void AudioChannelOptionsComp::loadSetupFromFile()
{
    auto& prompts = PromptService::get();
    const auto chosen = prompts.chooseFileToOpen (TRANS ("Load Audio Channels Settings"), {}, filePattern);
    if (! chosen.has_value() || *chosen == juce::File())
        return;

    // Shared ending of the refusals. It captures locals by reference, so it may be called only
    // while this method runs.
    auto refuse = [&prompts, &chosen] (const juce::String& why)
    {
        prompts.showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Audio channels not loaded"),
                             chosen->getFullPathName() + ":\n" + why + "\n"
                                 + TRANS ("The audio channels were left as they were."));
    };

    juce::ValueTree setup;
    // The parsed tree lands in setup; the Result exists only for this test and its message.
    if (const auto read = XmlFileReader::readValueTree (*chosen, setup); read.failed())
        return refuse (read.getErrorMessage());

    // Settings files, chain files and other XML are not channel set-ups:
    // applying them would switch channels and drop every MIDI device.
    if (! setup.getChildWithName (ProjectIds::IOdeviceProperties).isValid())
        return refuse (TRANS ("This is not an audio channel setup file."));

    // The set-up is applied first, so that listeners told by the broadcast find the new state.
    core.readFromValueTree (setup);
    core.sendChangeMessage();
    // The broadcast is delivered later by the message loop; this call brings the tables up to date
    // at once.
    refreshLists();
}
