/*
 * Checks that the editor of a single MIDI message shows the message it is bound to and writes each
 * edit back into it. BoundEditor holds the message, the editor and a counter of change messages,
 * and the tests work the editor's own sliders, toggles and channel box, then compare raw bytes.
 * Slider and channel edits are sent synchronously, but clicks and change messages arrive through
 * the message loop, so the loop has to run before their results are read.
 */
#include "support/TestHelpers.h"
#include "ui/cues/MidiMessageEditor.h"
#include <gtest/gtest.h>

namespace
{
// Widened to int, so expected lists need no casts and a failed comparison prints numbers. The
// length counts too: a program change has two bytes, a note three.
std::vector<int> bytesOf (const juce::MidiMessage& m)
{
    return { m.getRawData(), m.getRawData() + m.getRawDataSize() };
}

struct BroadcastCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** An editor bound to a message, with a counter of its change messages. */
struct BoundEditor
{
    // The pointer is set before the refresh that reads it. The counter joins after that, and
    // settle() drops whatever the binding left queued, so every test starts from a count of 0.
    explicit BoundEditor (const juce::MidiMessage& initial) : message (initial)
    {
        editor.editedMessage = &message;
        editor.refreshFromMessage();
        editor.addChangeListener (&counter);
        settle();
    }

    // Members are destroyed in reverse order, the counter before the editor, so without this the
    // editor would be left with a listener that no longer exists.
    ~BoundEditor() { editor.removeChangeListener (&counter); }

    /** Delivers pending broadcasts and the channel box's asynchronous
        notification; resets the count. */
    void settle()
    {
        // The loop runs before the count is cleared; the other way round, a pending change message
        // would be counted against the next edit.
        TestHelpers::runMessageLoopFor (30);
        counter.count = 0;
    }

    // Declared first and so destroyed last: the editor holds a pointer to it.
    juce::MidiMessage message;
    MidiMessageEditor editor;
    BroadcastCounter counter;
};

/** A click as the mouse gives it: the listeners hear it from the message loop. */
void click (juce::Button& button)
{
    button.triggerClick();
    TestHelpers::runMessageLoopFor (20);
}

// The start and end bytes of a system exclusive message with no data between them. It belongs to
// no channel and is neither note, controller nor program change.
juce::MidiMessage emptySysex()
{
    const juce::uint8 bytes[] = { 0xf0, 0xf7 };
    return juce::MidiMessage (bytes, 2);
}
} // namespace

TEST (MidiMessageEditor, EachEditWritesTheseBytesInPlace)
{
    struct Case
    {
        const char* what;
        juce::MidiMessage start;
        std::function<void (MidiMessageEditor&)> edit;
        // The first byte is the message type plus the channel less one: a note off on channel 2
        // gives 0x80 + 1 = 0x81, a controller on channel 16 gives 0xb0 + 15 = 0xbf.
        std::vector<int> bytes;
    };

    // Some cases guard a particular rule. A note on with velocity 0 must keep its 0x90 when the
    // value changes, not turn into a note off. A change to program change drops the third byte.
    // The pitch bend must come out as it went in: 8192 is 64 * 128, hence a low byte of 0 and a
    // high byte of 0x40.
    const std::vector<Case> cases = {
        { "controller from an empty trigger", emptySysex(),
          [] (MidiMessageEditor& e) { click (e.getControllerToggle()); }, { 0xb0, 0, 0 } },
        { "velocity 0 note on, value 64", juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0),
          [] (MidiMessageEditor& e) { e.getValueSlider().setValue (64.0, juce::sendNotificationSync); }, { 0x90, 60, 64 } },
        { "note on to program change keeps number and channel", juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100),
          [] (MidiMessageEditor& e) { click (e.getProgramChangeToggle()); }, { 0xc2, 60 } },
        { "note number", juce::MidiMessage::noteOff (2, 10, (juce::uint8) 5),
          [] (MidiMessageEditor& e) { e.getNumberSlider().setValue (70.0, juce::sendNotificationSync); }, { 0x81, 70, 5 } },
        { "controller number", juce::MidiMessage::controllerEvent (1, 7, 100),
          [] (MidiMessageEditor& e) { e.getNumberSlider().setValue (11.0, juce::sendNotificationSync); }, { 0xb0, 11, 100 } },
        { "program number", juce::MidiMessage::programChange (5, 3),
          [] (MidiMessageEditor& e) { e.getNumberSlider().setValue (9.0, juce::sendNotificationSync); }, { 0xc4, 9 } },
        { "channel 16 on a controller", juce::MidiMessage::controllerEvent (1, 7, 100),
          [] (MidiMessageEditor& e) { e.getChannelCombo().setSelectedItemIndex (15, juce::sendNotificationSync); },
          { 0xbf, 7, 100 } },
        { "note off click", juce::MidiMessage::controllerEvent (4, 20, 30),
          [] (MidiMessageEditor& e) { click (e.getNoteOffToggle()); }, { 0x83, 20, 30 } },
        { "pitch bend ignores sliders", juce::MidiMessage::pitchWheel (1, 8192),
          [] (MidiMessageEditor& e) { e.getNumberSlider().setValue (40.0, juce::sendNotificationSync); }, { 0xe0, 0x00, 0x40 } },
    };

    for (const auto& c : cases)
    {
        // A new message and editor for each case, so no value remembered from one edit reaches the
        // next.
        BoundEditor bound (c.start);
        c.edit (bound.editor);
        EXPECT_EQ (bytesOf (bound.message), c.bytes) << c.what;
        // Every start message has time 0, and an edit that builds a new message must not bring in
        // another time.
        EXPECT_EQ (bound.message.getTimeStamp(), 0.0) << c.what;
    }
}

TEST (MidiMessageEditor, ShowsTheBoundMessage)
{
    BoundEditor sysex (emptySysex());
    // Nothing here gives the editor a size, so 300 by 150 is the size it takes by itself.
    EXPECT_EQ (sysex.editor.getBounds().getWidth(), 300);
    EXPECT_EQ (sysex.editor.getBounds().getHeight(), 150);
    EXPECT_FALSE (sysex.editor.getNoteOnToggle().getToggleState());
    EXPECT_FALSE (sysex.editor.getNoteOffToggle().getToggleState());
    EXPECT_FALSE (sysex.editor.getControllerToggle().getToggleState());
    EXPECT_FALSE (sysex.editor.getProgramChangeToggle().getToggleState());
    EXPECT_EQ (sysex.editor.getNumberSlider().getValue(), 0.0);
    EXPECT_EQ (sysex.editor.getValueSlider().getValue(), 0.0);
    // Id 0 is how a JUCE combo box says that nothing is selected.
    EXPECT_EQ (sysex.editor.getChannelCombo().getSelectedId(), 0);

    // JUCE's isNoteOn() answers false at velocity 0 unless asked otherwise, so this message would
    // light Note Off if the editor relied on the default.
    BoundEditor note (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 0));
    EXPECT_TRUE (note.editor.getNoteOnToggle().getToggleState());
    EXPECT_FALSE (note.editor.getNoteOffToggle().getToggleState());
    EXPECT_EQ (note.editor.getChannelCombo().getText(), "1");
}

TEST (MidiMessageEditor, ProgramChangeHidesTheValueAndNoteBringsItBackAtItsLastValue)
{
    BoundEditor bound (juce::MidiMessage::noteOn (3, 60, (juce::uint8) 100));
    EXPECT_TRUE (bound.editor.getValueSlider().isVisible());

    click (bound.editor.getProgramChangeToggle());
    EXPECT_FALSE (bound.editor.getValueSlider().isVisible());
    EXPECT_EQ (bound.editor.getChannelCombo().getText(), "3");

    click (bound.editor.getNoteOnToggle());
    EXPECT_TRUE (bound.editor.getValueSlider().isVisible());
    // The two-byte program change could not carry the 100, so it comes back from the editor
    // itself. 0x92 is a note on for channel 3.
    EXPECT_EQ (bytesOf (bound.message), (std::vector<int> { 0x92, 60, 100 }));
    EXPECT_TRUE (bound.editor.getNoteOnToggle().getToggleState());
    EXPECT_FALSE (bound.editor.getProgramChangeToggle().getToggleState());
}

TEST (MidiMessageEditor, HideValueKeepsTheValueHiddenAndNotesUseItsLastValue)
{
    BoundEditor bound (juce::MidiMessage::controllerEvent (1, 7, 90));
    bound.editor.hideValue = true;
    // BoundEditor has already read the message by now, so it is read again with the flag set.
    bound.editor.refreshFromMessage();
    EXPECT_FALSE (bound.editor.getValueSlider().isVisible());

    click (bound.editor.getNoteOnToggle());
    EXPECT_FALSE (bound.editor.getValueSlider().isVisible());
    // The controller's 90 becomes the velocity although the slider is out of sight.
    EXPECT_EQ (bytesOf (bound.message), (std::vector<int> { 0x90, 7, 90 }));
}

TEST (MidiMessageEditor, OneBroadcastPerEditOfAChannelMessageAndNoneForOthers)
{
    BoundEditor controller (juce::MidiMessage::controllerEvent (1, 7, 90));
    // Broadcasts are asynchronous and merge: count one edit at a time.
    const std::function<void()> edits[] = {
        [&] { controller.editor.getValueSlider().setValue (10.0, juce::sendNotificationSync); },
        [&] { controller.editor.getChannelCombo().setSelectedItemIndex (4, juce::sendNotificationSync); },
        [&] { click (controller.editor.getProgramChangeToggle()); },
    };
    for (const auto& edit : edits)
    {
        controller.settle();
        edit();
        TestHelpers::runMessageLoopFor (50);
        // 0 would mean that the owner never hears of the edit, 2 that one edit reports itself
        // twice.
        EXPECT_EQ (controller.counter.count, 1);
    }
    // The three edits ran on one message: item index 4 is channel 5, hence 0xc0 + 4, the number 7
    // stayed, and the value went with the change to program change.
    EXPECT_EQ (bytesOf (controller.message), (std::vector<int> { 0xc4, 7 }));

    BoundEditor bend (juce::MidiMessage::pitchWheel (1, 100));
    bend.editor.getNumberSlider().setValue (3.0, juce::sendNotificationSync);
    bend.editor.getValueSlider().setValue (3.0, juce::sendNotificationSync);
    TestHelpers::runMessageLoopFor (50);
    // One wait is enough for both edits: even a merged message would raise the count to 1.
    EXPECT_EQ (bend.counter.count, 0);
}

TEST (MidiMessageEditor, WritesNothingUnboundOrOnceTheOwnerSaysTheMessageIsGone)
{
    // Never given a message, so each edit below meets a null pointer and must leave it null.
    MidiMessageEditor unbound;
    click (unbound.getControllerToggle());
    unbound.getChannelCombo().setSelectedItemIndex (3, juce::sendNotificationSync);
    EXPECT_EQ (unbound.editedMessage, nullptr);

    BoundEditor bound (juce::MidiMessage::controllerEvent (1, 7, 90));
    bool alive = true;
    // The owner's word decides, not the pointer. The message in fact still exists here, which lets
    // the test compare its bytes after the refused edits.
    bound.editor.messageIsValid = [&alive] { return alive; };
    alive = false;
    click (bound.editor.getNoteOnToggle());
    bound.editor.getNumberSlider().setValue (50.0, juce::sendNotificationSync);
    EXPECT_EQ (bytesOf (bound.message), (std::vector<int> { 0xb0, 7, 90 }));
    // Once told that the message is gone, the editor drops its pointer by itself.
    EXPECT_EQ (bound.editor.editedMessage, nullptr);
}
