/*
 * Lists the manager's controller maps and offers buttons to create, rename, delete and duplicate
 * them. The buttons work on the selected row, while a double click makes a row's map the active
 * one, so selected and active map can differ. Edits go to the manager or the map, and the list
 * catches up when the manager's change message reaches changeListenerCallback(). The manager is
 * held weakly, and without it the list is empty.
 */
#include "ui/control/ControllerMapListComp.h"
#include "base/PromptService.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "ui/look/AskForName.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/look/IconButton.h"
#include "ui/look/LiquidButtonBar.h"
#include "ui/look/RowPainters.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"

ControllerMapListComp::ControllerMapListComp (ControllerManager& manager) : controllerManager (&manager)
{
    headLabel = std::make_unique<juce::Label> ("headLabel", TRANS ("Controller Maps:"));
    headLabel->setComponentID ("headLabel");
    headLabel->setFont (juce::Font (17.0f));
    headLabel->setColour (juce::Label::textColourId, colourWhite);
    headLabel->setJustificationType (juce::Justification::centredLeft);
    headLabel->setEditable (false, false, false);
    addAndMakeVisible (*headLabel);

    listBox = std::make_unique<juce::ListBox> ("listBox", this);
    listBox->setComponentID ("listBox");
    addAndMakeVisible (*listBox);

    buttonBar = std::make_unique<LiquidButtonBar>();
    buttonBar->setName ("buttonBar");
    buttonBar->setComponentID ("buttonBar");
    addAndMakeVisible (*buttonBar);

    const auto makeButton = [this] (const char* name, const juce::String& tooltip, const EmbeddedImage& image) {
        auto button = std::make_unique<IconButton> (name, tooltip);
        button->setComponentID (name);
        const auto drawing = image.createDrawable();
        button->setImages (drawing.get(), nullptr, nullptr);
        button->addListener (this);
        buttonBar->addAndMakeVisible (*button);
        return button;
    };
    createButton = makeButton ("createbutton", TRANS ("Create a new controller map"), EmbeddedImages::AddIcon);
    renameButton = makeButton ("renameButton", TRANS ("Rename the selected controller map"), EmbeddedImages::RenameIcon);
    deleteButton = makeButton ("deleteButton", TRANS ("Delete selected controller map"), EmbeddedImages::DeleteIcon);
    duplicateButton = makeButton ("duplicateButton", TRANS ("Duplicate selected controller map"),
                                  EmbeddedImages::duplicateSymbol);
    quickAssignButton = makeButton ("quickAssignButton", {}, EmbeddedImages::QuickAssignIcon);
    // This button triggers a command instead of buttonClicked(), so the listener that makeButton()
    // added is taken off again. The final true below makes JUCE build the tooltip from the
    // command, which is why none was passed above.
    quickAssignButton->removeListener (this);
    quickAssignButton->setColour (IconButton::buttonOnColourId, colourActiveGreen);
    quickAssignButton->setCommandToTrigger (&CommandManager::get(), CommandIDs::quickAssign, true);
    mapEditorButton = makeButton ("mapEditorButton", TRANS ("Open Map Editor"), EmbeddedImages::MapEditorIcon);

    listBox->updateContent();
    manager.addChangeListener (this);
    // Has to follow the creation of the children, because it calls resized(), which uses the
    // label, the list and the bar without a null test.
    setSize (300, 340);
}

ControllerMapListComp::~ControllerMapListComp()
{
    if (auto* manager = controllerManager.get())
        manager->removeChangeListener (this);
}

// Null when the manager is gone or the row is out of range, as with -1 for no selection.
ControllerMap* ControllerMapListComp::getMap (int row) const
{
    auto* manager = controllerManager.get();
    return manager != nullptr ? manager->getMaps()[row] : nullptr;
}

ControllerMap* ControllerMapListComp::getSelectedMap() const
{
    return getMap (listBox->getSelectedRow());
}

//==============================================================================
void ControllerMapListComp::createMap()
{
    auto* manager = controllerManager.get();
    if (manager == nullptr)
        return;

    // The number is the present count plus one: with two maps the new one is called "Controller
    // Map 3".
    manager->addMap (TRANS ("Controller Map ") + juce::String (manager->getMaps().size() + 1));
}

void ControllerMapListComp::renameSelectedMap()
{
    auto* map = getSelectedMap();
    if (map == nullptr)
        return;

    // The current name goes in as the starting text and comes back edited; a cancelled prompt
    // leaves the map untouched.
    auto name = map->getName();
    if (! askForName (TRANS ("Rename Controller Map"), TRANS ("New Name"), name))
        return;

    map->setName (name);
    // Two messages for two audiences: the map's own listeners, and the manager's, among them this
    // list, which does not listen to single maps.
    map->sendChangeMessage();
    if (auto* manager = controllerManager.get())
        manager->sendChangeMessage();
}

void ControllerMapListComp::deleteSelectedMap()
{
    PromptService::Alert question;
    question.icon = juce::MessageBoxIconType::QuestionIcon;
    question.title = TRANS ("Remove Controller Map ?");
    question.message = TRANS ("Do you want to delete the selected controller map?");
    question.buttons = { { TRANS ("Yes"), 1, juce::KeyPress (juce::KeyPress::returnKey) },
                         { TRANS ("No"), 0, juce::KeyPress (juce::KeyPress::escapeKey) } };
    if (PromptService::get().showAlert (question) != 1)
        return;

    // Manager, count and selection are read only after the answer, so they reflect the state at
    // that moment rather than when the question appeared.
    auto* manager = controllerManager.get();
    if (manager == nullptr || manager->getMaps().size() < 2)
        return; // the last map stays

    if (auto* map = getSelectedMap())
        manager->removeMap (map);

    // The removed map may have been the active one. At least two maps existed above and at most
    // one was removed, so a first map is there to take over.
    manager->setActiveMap (manager->getMaps().getFirst());
    manager->sendChangeMessage();
}

void ControllerMapListComp::duplicateSelectedMap()
{
    // A selected map can only be found through a living manager, so controllerManager needs no
    // test of its own here.
    if (auto* map = getSelectedMap())
        if (auto* copy = controllerManager->duplicateMap (map))
            copy->sendChangeMessage();
}

//==============================================================================
int ControllerMapListComp::getNumRows()
{
    auto* manager = controllerManager.get();
    return manager != nullptr ? manager->getMaps().size() : 0;
}

void ControllerMapListComp::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto* map = getMap (row);
    // As in duplicateSelectedMap(), a map that is not null implies that the manager exists.
    const auto isActive = map != nullptr && map == controllerManager->getActiveMap();
    paintListRow (map != nullptr ? map->getName() : juce::String ("Map"), g, width, height, selected,
                  isActive ? colourSelectedBlue : juce::Colour (0x00000000),
                  isActive ? juce::Colour (0xff000000) : juce::Colour (0x00000000), 3);
}

void ControllerMapListComp::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (auto* manager = controllerManager.get())
        manager->setActiveMap (getMap (row));
}

void ControllerMapListComp::buttonClicked (juce::Button* button)
{
    if (button == createButton.get())
        createMap();
    else if (button == renameButton.get())
        renameSelectedMap();
    else if (button == deleteButton.get())
        deleteSelectedMap();
    else if (button == duplicateButton.get())
        duplicateSelectedMap();
    else if (button == mapEditorButton.get())
    {
        // The true makes the command asynchronous: it runs from the message loop after this
        // handler has returned and the box has been dismissed.
        CommandManager::get().invokeDirectly (CommandIDs::mapControllers, true);
        // Dismissed, not only hidden: a hidden call-out box would stay modal.
        if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
            box->dismiss();
    }
}

// updateContent() covers added and removed maps. The repaint is needed for a new name or another
// active map, where the number of rows stays the same.
void ControllerMapListComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    listBox->updateContent();
    listBox->repaint();
}

void ControllerMapListComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff454545));
}

// At the initial 300 x 340 the list covers y 25 to 302 (340 - 63 = 277 high) and the bar 305 to
// 337, which leaves 3 pixels between them and below the bar.
void ControllerMapListComp::resized()
{
    const auto w = getWidth(), h = getHeight();
    headLabel->setBounds (0, 0, 150, 24);
    listBox->setBounds (2, 25, w - 4, h - 63);
    buttonBar->setBounds (2, h - 35, w - 4, 32);
}
