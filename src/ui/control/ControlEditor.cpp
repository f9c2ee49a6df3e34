/*
 * Lets the user rename, delete and adjust one control by joining a name field, an input editor
 * lent by the owner and an embedded transform editor. setControl moves the change listener and
 * hands the control on to both sub-editors. A typed name goes straight to the control, whose
 * change message comes back through changeListenerCallback and refreshes the field and the
 * transform display. Deletion goes through the owner's current controller and ends with setControl
 * (nullptr), which empties the editor.
 */
#include "ui/control/ControlEditor.h"
#include "base/PromptService.h"
#include "control/VrControl.h"
#include "control/VrController.h"
#include "ui/control/ControlTransformationEditor.h"
#include "ui/control/ControllerEditor.h"
#include "ui/control/ControllerInputEditor.h"
#include "ui/look/IconButton.h"

namespace
{
/** A pink cross, the face of the delete button. */
std::unique_ptr<juce::Drawable> createDeleteCross()
{
    static const char* svg = R"(<svg xmlns="http://www.w3.org/2000/svg" version="1.1" viewBox="0 0 32 32">
  <path d="M8 8 L24 24 M24 8 L8 24" fill="none" stroke="#ff0a7b" stroke-width="4" stroke-linecap="round"/>
</svg>)";
    // parse gives null for malformed XML; the function then returns a null drawable instead of
    // failing.
    if (auto xml = juce::XmlDocument::parse (svg))
        return juce::Drawable::createFromSVG (*xml);
    return nullptr;
}
} // namespace

ControlEditor::ControlEditor (ControllerEditor& editor) : owner (editor)
{
    editName = std::make_unique<juce::TextEditor> ("editName");
    editName->setComponentID ("editName");
    editName->setMultiLine (false);
    editName->addListener (this);
    addAndMakeVisible (*editName);

    lblName = std::make_unique<juce::Label> ("lblName", TRANS ("Control Name:"));
    lblName->setComponentID ("lblName");
    lblName->setFont (juce::Font (15.0f, juce::Font::bold));
    lblName->setJustificationType (juce::Justification::centredLeft);
    lblName->setEditable (false, false, false);
    addAndMakeVisible (*lblName);

    deleteButton = std::make_unique<IconButton> ("deleteControl", TRANS ("Delete Control"));
    deleteButton->setName ("deleteControlButton");
    deleteButton->setComponentID ("deleteControlButton");
    const auto cross = createDeleteCross();
    deleteButton->setImages (cross.get(), nullptr, nullptr);
    deleteButton->addListener (this);
    addAndMakeVisible (*deleteButton);

    transformEditor = std::make_unique<ControlTransformationEditor>();
    addAndMakeVisible (*transformEditor);

    setSize (600, 400);
    refreshName();
}

ControlEditor::~ControlEditor()
{
    // The weak reference reads null once the control has been deleted, so a dead control is not
    // touched. The input editor is left alone because it is owned elsewhere.
    if (auto* c = control.get())
        c->removeChangeListener (this);
    transformEditor->setControl (nullptr);
}

void ControlEditor::setControl (VrControl* newControl)
{
    // This has to happen before the reference is overwritten; otherwise the editor would stay
    // registered with the old control and go on answering its messages.
    if (auto* old = control.get())
        old->removeChangeListener (this);

    control = newControl;
    if (newControl != nullptr)
        newControl->addChangeListener (this);

    if (inputEditor != nullptr)
        inputEditor->setControl (newControl);

    // Sets the MIDI flag, the input unit and the flags of the style, and
    // shows the control's own transform (or none).
    transformEditor->setControl (newControl);

    refreshName();
    resized();
}

void ControlEditor::setInputEditor (ControllerInputEditor* editor)
{
    // A plain pointer that does not clear itself: when the old input editor is deleted, a
    // replacement or null must be set here before setControl or resized runs again.
    inputEditor = editor;
    resized();
}

void ControlEditor::refreshName()
{
    auto* c = control.get();
    // Set without notification, so that showing a name does not count as typing. JUCE leaves a
    // field alone whose text is already equal, which keeps the caret in place when the change
    // message of a keystroke leads back here.
    editName->setText (c != nullptr ? c->getName() : juce::String(), juce::dontSendNotification);
    setEnabled (c != nullptr);
}

void ControlEditor::textEditorTextChanged (juce::TextEditor& editor)
{
    auto* c = control.get();
    if (c == nullptr || &editor != editName.get())
        return;
    c->setName (editName->getText());
    // The message is delivered asynchronously, so the listeners, this editor among them, run after
    // this method has returned.
    c->sendChangeMessage();
    owner.getListBox().repaint();
}

void ControlEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshName();
    // Reloads the values alone; setControl is not needed, since the control and therefore its
    // style and owner are the same.
    if (auto* c = control.get())
        transformEditor->setOptions (&c->getTransform());
}

void ControlEditor::buttonClicked (juce::Button* button)
{
    if (button != deleteButton.get())
        return;

    auto* controller = owner.getCurrentController();
    auto* c = control.get();
    if (controller == nullptr || c == nullptr)
        return;

    if (! PromptService::get().askOkCancel (juce::MessageBoxIconType::QuestionIcon, TRANS ("Remove Control"),
                                            TRANS ("Do you want to remove the control " + c->getName() + "?")))
        return;

    // The question ran a modal loop: the control may have gone meanwhile.
    auto* stillThere = control.get();
    if (auto* current = owner.getCurrentController(); current != nullptr && stillThere != nullptr)
        current->removeControl (stillThere);
    setControl (nullptr);
}

void ControlEditor::resized()
{
    const auto w = getWidth();
    lblName->setBounds (0, 4, 104, 24);
    editName->setBounds (101, 4, 150, 24);
    deleteButton->setBounds (256, 0, 32, 32);

    // The transform editor moves up when there is no input editor. With one 120 high it starts at
    // 32 + 120 = 152, without one at 32; its own height is kept in both cases.
    int y = 32;
    if (inputEditor != nullptr)
    {
        inputEditor->setBounds (0, 32, w, inputEditor->getHeight());
        y = inputEditor->getBottom();
    }
    transformEditor->setBounds (0, y, w, transformEditor->getHeight());
}
