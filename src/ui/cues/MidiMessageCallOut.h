#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>

class MidiMessageEditor;

/** A MidiMessageEditor in a call-out box over a copy of a message that its
    owner keeps: the owner hears each edit as a change message from the
    editor and writes the copy where it belongs, so a message that went away
    meanwhile is never written through.  close() (also run by the
    destructor) unbinds the editor and dismisses the box.  Message thread
    only. */
class MidiMessageCallOut
{
public:
    MidiMessageCallOut() = default;
    ~MidiMessageCallOut() { close(); }

    /** Opens the editor on a copy of message, pointing at anchor (screen
        coordinates); listener hears each edit; isValid says whether the
        owner's message still exists. */
    void open (const juce::MidiMessage& message, juce::Rectangle<int> anchor, juce::ChangeListener* listener,
               std::function<bool()> isValid);
    void close();

    /** The copy the editor works on. */
    const juce::MidiMessage& getMessage() const noexcept { return messageBeingEdited; }

    MidiMessageEditor* getEditor() const noexcept;
    juce::CallOutBox* getBox() const noexcept { return box.getComponent(); }

private:
    juce::MidiMessage messageBeingEdited;
    juce::ChangeListener* listener = nullptr;
    juce::Component::SafePointer<juce::CallOutBox> box;
    juce::Component::SafePointer<MidiMessageEditor> editor;

    JUCE_DECLARE_NON_COPYABLE (MidiMessageCallOut)
};
