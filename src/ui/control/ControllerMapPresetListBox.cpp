/*
 * Shows a controller's presets as list rows and applies one on a double click. The list box calls
 * back into this component as its model, and the callbacks that need presets go through
 * getPresetList, which resolves the weak controller reference afresh, so no preset pointer is kept
 * between calls. Which rows count as fitting depends on the controllable held by the preset list,
 * not on the id stored here.
 */
#include "ui/control/ControllerMapPresetListBox.h"
#include "control/maps/ControllerMapPresetList.h"
#include "control/VrController.h"
#include "look/ColourPalette.h"
#include "ui/look/LiquidButtonBar.h"
#include "ui/look/RowPainters.h"

ControllerMapPresetListBox::ControllerMapPresetListBox (VrController& owner, const juce::String& id)
    : controller (&owner), controllableId (id)
{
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

    // setSize calls resized, which uses the three children, so it must come after they are made.
    setSize (300, 350);
}

ControllerMapPresetListBox::~ControllerMapPresetListBox()
{
    // The list box holds a plain pointer to its model, so it is cleared before the members are
    // destroyed.
    listBox->setModel (nullptr);
}

ControllerMapPresetList* ControllerMapPresetListBox::getPresetList() const
{
    auto* c = controller.get();
    return c != nullptr ? &c->getPresetList() : nullptr;
}

int ControllerMapPresetListBox::getNumRows()
{
    auto* list = getPresetList();
    return list != nullptr ? list->getNumPresets() : 0;
}

void ControllerMapPresetListBox::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    auto* list = getPresetList();
    // A list box may ask for rows past the last one, so the row number alone does not prove that
    // there is a preset.
    auto* preset = list != nullptr ? list->getPreset (row) : nullptr;
    if (preset == nullptr)
        return;

    // Drawn like every other list of the program; presets of another
    // controllable type in dark grey.
    const auto colour = list->fitsShownControllable (row) ? juce::Colours::white : juce::Colour (0xff555555);
    constexpr int indent = 3;
    paintListRow (preset->name, g, width, height, selected, juce::Colour (0x00000000), colour, indent);
}

void ControllerMapPresetListBox::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    if (auto* list = getPresetList())
        list->applyPreset (row);
}

void ControllerMapPresetListBox::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff454545));
}

void ControllerMapPresetListBox::resized()
{
    const auto w = getWidth(), h = getHeight();
    headLabel->setBounds (0, 3, 150, 24);
    // At 300 x 350 the list covers y 28 to 315 and the bar y 318 to 350, which leaves 3 pixels
    // between them.
    listBox->setBounds (2, 28, w - 4, h - 63);
    buttonBar->setBounds (2, h - 32, w - 4, 32);
}
