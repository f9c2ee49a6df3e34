#include "ui/control/ControllerMapPresetListBox.h"
#include "control/maps/ControllerMapPresetList.h"
#include "control/VrController.h"
#include "look/ColourPalette.h"
#include "ui/look/LiquidButtonBar.h"
#include "ui/look/RowPainters.h"

ControllerMapPresetListBox::ControllerMapPresetListBox (VrController& owner, const juce::String& id)
    : controller (&owner), controllableId (id)
{
    // The preset rows are drawn like every other list of the program.
    ControllerMapPresetList::setRowPainter ([] (const juce::String& text, juce::Graphics& g, int width, int height,
                                                bool selected, juce::Colour textColour, int indent) {
        paintListRow (text, g, width, height, selected, juce::Colour (0x00000000), textColour, indent);
    });

    headLabel = std::make_unique<juce::Label> ("headLabel", TRANS ("Map Presets:"));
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

    setSize (300, 350);
}

ControllerMapPresetListBox::~ControllerMapPresetListBox()
{
    listBox->setModel (nullptr);
}

juce::ListBoxModel* ControllerMapPresetListBox::getPresetList() const
{
    auto* c = controller.get();
    return c != nullptr ? &c->getPresetList() : nullptr;
}

int ControllerMapPresetListBox::getNumRows()
{
    auto* list = getPresetList();
    return list != nullptr ? list->getNumRows() : 0;
}

void ControllerMapPresetListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (auto* list = getPresetList())
        list->paintListBoxItem (row, g, width, height, selected);
}

void ControllerMapPresetListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent& event)
{
    if (auto* list = getPresetList())
        list->listBoxItemDoubleClicked (row, event);
}

void ControllerMapPresetListBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff454545));
}

void ControllerMapPresetListBox::resized()
{
    const auto w = getWidth(), h = getHeight();
    headLabel->setBounds (0, 3, 150, 24);
    listBox->setBounds (2, 28, w - 4, h - 63);
    buttonBar->setBounds (2, h - 32, w - 4, 32);
}
