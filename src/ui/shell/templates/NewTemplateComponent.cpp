/*
 * Builds the form for a template's name and description, and turns its two buttons into the result
 * of the modal window around it. The constructor makes the children before setSize, since that
 * call leads to resized, which uses them unchecked. A click ends the modal state through
 * buttonClicked, while the editors keep their text for the caller to read as long as this object
 * lives.
 */
#include "ui/shell/templates/NewTemplateComponent.h"

namespace
{
std::unique_ptr<juce::TextEditor> makeEditor (const juce::String& name, const juce::String& tooltip, bool multiLine)
{
    auto editor = std::make_unique<juce::TextEditor> (name);
    editor->setTooltip (tooltip);
    editor->setMultiLine (multiLine);
    editor->setReturnKeyStartsNewLine (multiLine);
    editor->setReadOnly (false);
    editor->setScrollbarsShown (true);
    editor->setCaretVisible (true);
    editor->setPopupMenuEnabled (true);
    return editor;
}
} // namespace

std::unique_ptr<juce::Label> NewTemplateComponent::makeLabel (const juce::String& name, const juce::String& text, float height)
{
    auto label = std::make_unique<juce::Label> (name, text);
    label->setFont (juce::Font (height));
    label->setJustificationType (juce::Justification::centredLeft);
    label->setEditable (false, false, false);
    // These are the colours of the editor that a label opens while it is edited, so they leave the
    // caption's own text colour alone.
    label->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    label->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    return label;
}

NewTemplateComponent::NewTemplateComponent()
{
    nameEditor = makeEditor ("nameEditor", TRANS ("Name of the new template"), false);
    nameLabel = makeLabel ("nameLabel", TRANS ("Template Name:"), 15.0f);
    descEditor = makeEditor ("descEditor", TRANS ("Describe the template"), true);
    descLabel = makeLabel ("descLabel", TRANS ("Description:"), 15.0f);
    titleLabel = makeLabel ("new label", TRANS ("New Template"), 20.0f);

    btnSave = std::make_unique<juce::TextButton> ("btnSave");
    btnSave->setButtonText (TRANS ("Save"));
    btnSave->addListener (this);
    btnCancel = std::make_unique<juce::TextButton> ("btnCancel");
    btnCancel->setButtonText (TRANS ("Cancel"));
    btnCancel->addListener (this);

    for (juce::Component* child : { (juce::Component*) nameEditor.get(), (juce::Component*) nameLabel.get(),
                                    (juce::Component*) descEditor.get(), (juce::Component*) descLabel.get(),
                                    (juce::Component*) titleLabel.get(), (juce::Component*) btnSave.get(),
                                    (juce::Component*) btnCancel.get() })
        addAndMakeVisible (child);

    setSize (400, 200);
}

NewTemplateComponent::~NewTemplateComponent()
{
    nameEditor.reset();
    nameLabel.reset();
    descEditor.reset();
    descLabel.reset();
    titleLabel.reset();
    btnSave.reset();
    btnCancel.reset();
}

void NewTemplateComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff313131));
}

void NewTemplateComponent::resized()
{
    // Only the buttons follow the height. At 400 x 200 they start at y 170, 7 pixels below the
    // description editor, and meet at x 200.
    const auto w = getWidth(), h = getHeight();
    nameEditor->setBounds (10, 47, w - 20, 24);
    nameLabel->setBounds (6, 23, 150, 24);
    descEditor->setBounds (11, 100, w - 20, 63);
    descLabel->setBounds (7, 76, 150, 24);
    titleLabel->setBounds (2, 0, 150, 24);
    btnSave->setBounds (50, h - 30, 150, 24);
    btnCancel->setBounds (w - 200, h - 30, 150, 24);
}

void NewTemplateComponent::buttonClicked (juce::Button* button)
{
    if (button != btnSave.get() && button != btnCancel.get())
        return;
    // Without a parent, getTopLevelComponent returns this component itself, so a click outside a
    // window ends nothing.
    if (auto* window = getTopLevelComponent(); window != nullptr && window != this)
        window->exitModalState (button == btnSave.get() ? 1 : 0);
}
