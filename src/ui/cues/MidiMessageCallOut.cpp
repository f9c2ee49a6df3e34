/*
 * Runs one message editor at a time over a private copy of a message. open() closes the previous
 * one, binds and fills the new editor, then hands it to the box; only safe pointers to both remain
 * here.
 */
#include "ui/cues/MidiMessageCallOut.h"
#include "ui/cues/MidiMessageEditor.h"

MidiMessageEditor* MidiMessageCallOut::getEditor() const noexcept
{
    return editor.getComponent();
}

void MidiMessageCallOut::open (const juce::MidiMessage& message, juce::Rectangle<int> anchor,
                               juce::ChangeListener* changeListener, std::function<bool()> isValid)
{
    close();

    messageBeingEdited = message;
    listener = changeListener;

    auto made = std::make_unique<MidiMessageEditor>();
    made->editedMessage = &messageBeingEdited;
    made->messageIsValid = std::move (isValid);
    made->refreshFromMessage();
    if (listener != nullptr)
        made->addChangeListener (listener);
    editor = made.get();

    box = &juce::CallOutBox::launchAsynchronously (std::move (made), anchor, nullptr);
}

void MidiMessageCallOut::close()
{
    // Dismissing is asynchronous, so the editor can outlive this call: it is unbound first and can
    // no longer write to the copy.
    if (auto* e = editor.getComponent())
    {
        if (listener != nullptr)
            e->removeChangeListener (listener);
        e->editedMessage = nullptr;
    }

    if (auto* b = box.getComponent())
        b->dismiss();

    editor = nullptr;
    box = nullptr;
    listener = nullptr;
}
