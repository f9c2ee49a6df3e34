/*
 * Drives the trigger panel of a cue's page with real clicks and hand-fed MIDI, then checks the
 * panel's text against the message held in the cue's trigger. Selecting a cue brings up its panel,
 * the Learn button arms a sender, and a message given to that sender reaches the trigger once the
 * message loop has run. The list needs a trigger device before the panel's toggle will enable a
 * trigger, so most tests set one first. The later tests take the panel away while a learn or a
 * message editor is still open.
 */
#include "CueEditorRig.h"
#include "cues/actions/CueControlCue.h"
#include "engine/midi/MidiLearnerSender.h"
#include "ui/cues/CueMidiTriggerEditor.h"
#include "ui/cues/MidiMessageEditor.h"

namespace
{
// Builds a sysex message of numBytes in total, both framing bytes included, with zeros between
// them: 6 gives f0 00 00 00 00 f7. It needs at least 2, since with 1 the end byte would overwrite
// the start byte.
juce::MidiMessage sysex (int numBytes)
{
    juce::MemoryBlock bytes ((size_t) numBytes, true);
    bytes[0] = (char) 0xf0;
    bytes[(size_t) numBytes - 1] = (char) 0xf7;
    return juce::MidiMessage (bytes.getData(), numBytes);
}
} // namespace

TEST (CueMidiTriggerText, DescribesEachKindOfMessage)
{
    // The rows sit on the edges of the rules. A note-on with velocity 0 counts as a note-off, and
    // sysex is accepted from 6 bytes while 5 is still no message. The note name is the number
    // modulo 12: 62 leaves 2, a D, and 71 leaves 11, a B. The channel never shows in the text.
    const std::pair<juce::MidiMessage, const char*> cases[] = {
        { juce::MidiMessage::programChange (4, 5), "Program Change 5" },
        { juce::MidiMessage::controllerEvent (2, 7, 100), "Controller 7 - 100" },
        { juce::MidiMessage::noteOff (1, 62, (juce::uint8) 40), "Note Off 62 (D)" },
        { juce::MidiMessage::noteOn (1, 62, (juce::uint8) 0), "Note Off 62 (D)" },
        { juce::MidiMessage::noteOn (16, 61, (juce::uint8) 1), "Note On 61 (C#)" },
        { juce::MidiMessage::noteOn (1, 71, (juce::uint8) 90), "Note On 71 (B)" },
        { sysex (6), "Sysex" },
        { sysex (5), "No Message Set" },
        { sysex (2), "No Message Set" },
        { juce::MidiMessage::pitchWheel (1, 300), "Unknown Midi Message" },
        { juce::MidiMessage::aftertouchChange (1, 60, 3), "Unknown Midi Message" },
        { juce::MidiMessage::midiClock(), "Unknown Midi Message" },
    };

    for (const auto& [message, text] : cases)
        EXPECT_EQ (CueMidiTriggerEditor::describeMidiMessage (message), text) << text;
}

class CueMidiTriggerEditor_ : public CueEditorRig
{
protected:
    // Selects the cue alone and returns the panel of the page now shown. Fetch the panel again
    // after each selection change, because the area may replace its page.
    CueMidiTriggerEditor& triggerOf (Cue* cue)
    {
        area.cueSelectionChanged ({ cue });
        auto& editor = basics().getTriggerEditor();
        // Must come before any click on Learn, so that the learn arms this sender and the test can
        // supply the message itself.
        editor.setLearnSource (&sender);
        return editor;
    }

    /** Learns the message on the editor, as if it came from a MIDI input. */
    void learn (CueMidiTriggerEditor& editor, const juce::MidiMessage& message)
    {
        click (editor.getLearnButton());
        // A failed ASSERT leaves only this helper; the calling test carries on.
        ASSERT_TRUE (sender.isArmed());
        EXPECT_EQ (editor.getLearnButton().getButtonText(), "Listening..");
        sender.handleMidiMessage (nullptr, juce::MidiMessage::midiClock()); // passed over
        sender.handleMidiMessage (nullptr, message);
        // The learned message is taken over through the message loop, so the button text and the
        // trigger can be checked only after this wait.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! editor.isLearning(); }));
        EXPECT_EQ (editor.getLearnButton().getButtonText(), "Learn");
        EXPECT_EQ (editor.learnType, 11) << "the learn type of a cue trigger";
    }

    // Takes the place of a MIDI input. Each test has its own fixture, so no armed state carries
    // over.
    MidiLearnerSender sender;
};

TEST_F (CueMidiTriggerEditor_, EnablingNeedsTheListsTriggerDevice)
{
    auto* group = addGroup ("1");
    settle();
    auto& editor = triggerOf (group);
    EXPECT_FALSE (editor.getEnableToggle().getToggleState());
    EXPECT_FALSE (editor.getLearnButton().isVisible());
    EXPECT_FALSE (editor.getEditButton().isVisible());
    EXPECT_FALSE (editor.getDescription().isVisible());

    // The answer is queued before the click, because the click itself raises the alert.
    prompts.replyAlert (1);
    click (editor.getEnableToggle());
    ASSERT_EQ (prompts.getAsked().size(), 1u);
    EXPECT_EQ (prompts.getAsked()[0].title, "No Midi Device Selected");
    EXPECT_EQ (prompts.getAsked()[0].buttons, juce::StringArray ("Ok"));
    EXPECT_FALSE (editor.getEnableToggle().getToggleState());
    EXPECT_FALSE (group->getTrigger().isActive());

    // With a device on the list, the same click now activates the trigger and reveals the other
    // controls.
    list->setMidiTriggerDevice (10);
    click (editor.getEnableToggle());
    EXPECT_TRUE (group->getTrigger().isActive());
    EXPECT_TRUE (editor.getLearnButton().isVisible());
    EXPECT_TRUE (editor.getEditButton().isVisible());
    EXPECT_EQ (editor.getDescription().getText(), "No Message Set");

    // Off keeps the message; on again shows it.
    learn (editor, juce::MidiMessage::programChange (1, 9));
    click (editor.getEnableToggle());
    EXPECT_FALSE (group->getTrigger().isActive());
    EXPECT_FALSE (editor.getEditButton().isVisible());
    EXPECT_FALSE (editor.getDescription().isVisible());
    click (editor.getEnableToggle());
    EXPECT_EQ (editor.getDescription().getText(), "Program Change 9");
    // Still the one alert from the start: enabling with a device set asks nothing.
    EXPECT_EQ (prompts.getAsked().size(), 1u);
}

TEST_F (CueMidiTriggerEditor_, LearnStoresTheMessageAndWarnsAboutADuplicate)
{
    list->setMidiTriggerDevice (10);
    auto* first = addGroup ("1");
    auto* second = addGroup ("2");
    first->getTrigger().setActive (true);
    second->getTrigger().setActive (true);
    settle();

    {
        // The block ends the use of this panel before the second cue is selected.
        auto& editor = triggerOf (first);
        learn (editor, juce::MidiMessage::noteOn (1, 62, (juce::uint8) 0));
        EXPECT_EQ (editor.getDescription().getText(), "Note Off 62 (D)");
        // The message is stored as it came, a note-on with velocity 0, although the text calls it
        // a note-off.
        EXPECT_TRUE (first->getTrigger().getMessage().isNoteOn (true));

        learn (editor, juce::MidiMessage::pitchWheel (1, 100));
        EXPECT_EQ (editor.getDescription().getText(), "Unknown Midi Message");

        // Replaces the pitch wheel and leaves the first cue on controller 7 with value 64, which
        // the second cue then repeats. Learning three times on one cue has raised no warning.
        learn (editor, juce::MidiMessage::controllerEvent (1, 7, 64));
        EXPECT_TRUE (prompts.getAsked().empty());
    }

    prompts.replyAlert (1);
    auto& editor = triggerOf (second);
    learn (editor, juce::MidiMessage::controllerEvent (1, 7, 64));
    // The alert may come after the learn has ended, so it gets a wait of its own.
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return ! prompts.getAsked().empty(); }));
    EXPECT_EQ (prompts.getAsked()[0].title, "Duplicate Midi Trigger");
    EXPECT_TRUE (first->getTrigger().getMessage().isController());
    // The warning does not refuse the message: both cues keep the same controller.
    EXPECT_TRUE (second->getTrigger().getMessage().isController());
    EXPECT_EQ (editor.getDescription().getText(), "Controller 7 - 64");
}

TEST_F (CueMidiTriggerEditor_, ALearnStillArmedIsCancelledWithItsEditor)
{
    list->setMidiTriggerDevice (10);
    auto* group = addGroup ("1");
    group->getTrigger().setActive (true);
    settle();

    // Clicks directly instead of using learn(), which would finish the learn.
    click (triggerOf (group).getLearnButton());
    ASSERT_TRUE (sender.isArmed());

    area.cueSelectionChanged ({});
    EXPECT_FALSE (sender.isArmed());
    sender.handleMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 1, 1));
    // Nothing should happen, so there is no condition to wait for; a fixed spell gives a stray
    // delivery time to show up.
    TestHelpers::runMessageLoopFor (50);
    EXPECT_EQ (CueMidiTriggerEditor::describeMidiMessage (group->getTrigger().getMessage()), "No Message Set");
}

TEST_F (CueMidiTriggerEditor_, EditComposesTheTriggerInACallOut)
{
    list->setMidiTriggerDevice (10);
    auto* group = addGroup ("1");
    settle();
    auto& editor = triggerOf (group);
    area.addToDesktop (0);
    area.setVisible (true);

    // The trigger is not active yet, so this click must open nothing.
    click (editor.getEditButton());
    EXPECT_EQ (editor.getMessageEditor(), nullptr) << "Edit is for an active trigger only";

    click (editor.getEnableToggle());
    click (editor.getEditButton());
    auto* messageEditor = editor.getMessageEditor();
    ASSERT_NE (messageEditor, nullptr);
    EXPECT_NE (editor.getCallOutBox(), nullptr);

    click (messageEditor->getControllerToggle());
    // Choosing the kind alone already writes a message, with number and value 0; the slider then
    // changes just the number.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return editor.getDescription().getText() == "Controller 0 - 0"; }));
    messageEditor->getNumberSlider().setValue (7.0, juce::sendNotificationSync);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return editor.getDescription().getText() == "Controller 7 - 0"; }));
    EXPECT_TRUE (group->getTrigger().getMessage().isControllerOfType (7));

    area.removeFromDesktop();
}

// A cue fired by MIDI arms the list; the list's change message rebuilds the
// tree and with it the editor area, while the message editor of the old
// trigger panel is still open.  The call-out must close, and an edit made in
// it before it goes must not reach the cue through the deleted panel.
TEST_F (CueMidiTriggerEditor_, AnEditorRebuiltUnderAnOpenMessageEditorLeavesNothingDangling)
{
    list->setMidiTriggerDevice (10);
    auto* edited = addGroup ("1");
    edited->getTrigger().setActive (true);
    edited->getTrigger().setMessage (juce::MidiMessage::controllerEvent (1, 20, 1));

    auto* firing = addGroup ("2");
    auto* armer = new CueControlCue();
    armer->controlAction = CueControlCue::armList;
    armer->externalListId = list->getCueUid();
    firing->insertCue (armer, -1, false);
    firing->getTrigger().setActive (true);
    firing->getTrigger().setMessage (juce::MidiMessage::controllerEvent (1, 21, 1));
    // Another list is armed first, so that arming this one through the cue is a real change.
    manager.setArmedList (manager.addNewCueList(), true);
    ASSERT_FALSE (list->isArmed());
    settle();

    area.addToDesktop (0);
    area.setVisible (true);
    choose ({ edited });
    ASSERT_NE (area.getEditor(), nullptr);
    auto& panel = basics().getTriggerEditor();
    click (panel.getEditButton());
    // Safe pointers turn null when their component is deleted, so they can still be tested after
    // the rebuild.
    juce::Component::SafePointer<MidiMessageEditor> messageEditor (panel.getMessageEditor());
    juce::Component::SafePointer<juce::CallOutBox> callOut (panel.getCallOutBox());
    ASSERT_NE (messageEditor, nullptr);

    juce::Component::SafePointer<CueBasicsEditor> oldPage (&basics());
    // Controller 21 matches the firing group and not the edited one, which waits for 20.
    list->handleMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 21, 1));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return list->isArmed() && oldPage == nullptr; }, 30000))
        << "armed " << (int) list->isArmed();

    // The message editor may or may not have outlived its panel. If it has, its callbacks are
    // called directly to attempt an edit, which would turn the trigger into a note-on if it got
    // through.
    if (messageEditor != nullptr)
    {
        messageEditor->buttonClicked (&messageEditor->getNoteOnToggle());
        messageEditor->sliderValueChanged (&messageEditor->getNumberSlider());
    }
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return callOut == nullptr && messageEditor == nullptr; }, 30000));
    EXPECT_TRUE (edited->getTrigger().getMessage().isControllerOfType (20));

    // The rebuilt panel edits the same cue again.
    ASSERT_NE (area.getEditor(), nullptr);
    EXPECT_EQ (basics().getCue(), edited);
    EXPECT_EQ (basics().getTriggerEditor().getDescription().getText(), "Controller 20 - 1");
    area.removeFromDesktop();
}
