// The MIDI send cue's page on the real engine: the three message formats,
// raw hexadecimal text, the patch/bank messages and their program number,
// the output menu and learning.  Each cue is fired on the tick and what it
// sends is caught in a node of the graph.
#include "CuePageRig.h"
#include "cues/actions/MidiSendCue.h"
#include "engine/midi/MidiLearnerSender.h"
#include "ui/cues/MidiSendCueEditor.h"

namespace
{
// Holds one MIDI send cue and the page that edits it. Tests work the page's controls and read the
// bytes back from the cue, or set the cue and read the page, so both directions are covered.
class MidiSendPage : public CuePageRig
{
protected:
    void SetUp() override
    {
        // The base goes first because add and dataModule come from it.
        CuePageRig::SetUp();
        cue = add (new MidiSendCue());
        page = std::make_unique<MidiSendCueEditor> (*cue, *dataModule);
        page->setLearnSource (&learnSender);
    }

    void TearDown() override
    {
        // The page was built on references to the cue and the data module, so it goes before the
        // base takes those down.
        page.reset();
        CuePageRig::TearDown();
    }

    /** Chooses the format by its index as the user does; the page follows
        the cue's change message. */
    void chooseFormat (int index)
    {
        // Box ids count from 1 while messageFormat counts from 0: chooseFormat (1) selects id 2
        // and the cue ends with format 1.
        choose (page->comboCommandType, index + 1);
        TestHelpers::runMessageLoopFor (20);
    }

    void enterRaw (const juce::String& text)
    {
        // The text is set silently, so the return key below is what commits it.
        page->midiDataEditor.setText (text, juce::dontSendNotification);
        page->midiDataEditor.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        TestHelpers::runMessageLoopFor (10);
    }

    static juce::String hex (const juce::MidiMessage& m)
    {
        // Gives lower case byte pairs with single spaces, so expected values must be written like
        // "90 3c 7f" whatever form was typed.
        return juce::String::toHexString (m.getRawData(), m.getRawDataSize());
    }

    // Order is kept: in the patch format entry 0 is the bank LSB and entry 1 the program change.
    juce::StringArray extras() const
    {
        juce::StringArray texts;
        for (auto* m : cue->getExtraMessages())
            texts.add (hex (*m));
        return texts;
    }

    // Stands in for the MIDI input: the page listens to it while learning, and tests push messages
    // into it.
    MidiLearnerSender learnSender;
    // Not owned here. Removing it from the list with the delete flag destroys it, as the last test
    // does.
    MidiSendCue* cue = nullptr;
    std::unique_ptr<MidiSendCueEditor> page;
};
} // namespace

// Each format has an editor of its own: 0 messageEditor, 1 midiDataEditor, 2 patchBankEditor.
// Choosing one must also hide the one before it.
TEST_F (MidiSendPage, ANewCueShowsTheStandardFormatAndRawTextShowsItsBytes)
{
    EXPECT_EQ (page->comboCommandType.getText(), "Standard Midi Message");
    EXPECT_EQ (page->labelMidiOutput.getText(), "No Device Selected");
    EXPECT_TRUE (page->messageEditor.isVisible());
    EXPECT_FALSE (page->midiDataEditor.isVisible());
    EXPECT_FALSE (page->patchBankEditor.isVisible());

    chooseFormat (1);
    EXPECT_EQ (cue->messageFormat, 1);
    EXPECT_TRUE (page->midiDataEditor.isVisible());
    EXPECT_FALSE (page->messageEditor.isVisible());
    // A new cue turned to raw text holds an empty system exclusive message, just the start and end
    // bytes.
    EXPECT_EQ (page->midiDataEditor.getText(), "f0 f7");

    chooseFormat (2);
    EXPECT_TRUE (page->patchBankEditor.isVisible());
    EXPECT_FALSE (page->midiDataEditor.isVisible());
}

TEST_F (MidiSendPage, RawHexTextReplacesTheMessageOnlyWhenItGivesThreeBytesOrMore)
{
    chooseFormat (1);
    // The bytes of the message each case starts from, (0x80, 1, 0); the two must stay in step.
    const juce::String untouched ("80 01 00");

    struct Case
    {
        const char* typed;
        juce::String stored;
    };
    // The first six rows are stored and the last five leave the cue as it was. One bad character
    // refuses the whole text: "90 3C 7F GG" is not cut down to its three good bytes.
    const std::vector<Case> cases {
        { "90 3c 7f", "90 3c 7f" },
        { "903C7F", "90 3c 7f" },
        { "9 0 3 c 7 f", "90 3c 7f" },     // digits pair up across separators
        { "90,3c\n7f", "90 3c 7f" },
        { "90 3c 7f 1", "90 3c 7f" },      // a last lone digit is dropped
        { "f0 43 10 4c", "f0 43 10 4c" },  // system exclusive kept as typed, no F7 added
        { "f0 f7", untouched },            // two bytes: nothing
        { "", untouched },
        { "90 3g 7f", untouched },         // not hexadecimal: nothing
        { "zz zz zz", untouched },
        { "90 3C 7F GG", untouched },
    };

    for (const auto& c : cases)
    {
        // Reset for each row, so that refused text shows as 80 01 00 and not as the result of the
        // row before.
        cue->setMidiData (juce::MidiMessage (0x80, 1, 0));
        enterRaw (c.typed);
        EXPECT_EQ (hex (cue->midiData), c.stored) << "typed \"" << c.typed << "\"";
    }

    // Leaving the field commits as return does.
    page->midiDataEditor.setText ("b0 07 64", juce::dontSendNotification);
    // The last row left 80 01 00 in the cue, so these bytes can come from this commit alone.
    page->textEditorFocusLost (page->midiDataEditor);
    EXPECT_EQ (hex (cue->midiData), "b0 07 64");

    // In another format the text is not read.
    chooseFormat (0);
    // This text would be accepted in format 1, so the unchanged bytes show that the format is what
    // stops it.
    page->midiDataEditor.setText ("90 3c 7f", juce::dontSendNotification);
    page->textEditorReturnKeyPressed (page->midiDataEditor);
    EXPECT_EQ (hex (cue->midiData), "b0 07 64");
}

TEST_F (MidiSendPage, RawBytesLeaveTheOutputAsTyped)
{
    cue->outputId = (int) addCatcher();
    chooseFormat (1);

    enterRaw ("90 3c 7f");
    EXPECT_EQ (fireAndCatch (cue, 1), juce::StringArray ("90 3c 7f"));

    // The whole run goes out as one message, with its zero byte and closing f7 intact.
    enterRaw ("f0 43 10 4c 00 f7");
    EXPECT_EQ (fireAndCatch (cue, 1), juce::StringArray ("f0 43 10 4c 00 f7"));
}

TEST_F (MidiSendPage, PatchBankSendsBankMsbBankLsbAndProgramOnOneChannel)
{
    cue->outputId = (int) addCatcher();
    chooseFormat (2);
    auto& patch = page->patchBankEditor;

    // Channel 3 becomes 2 in the low half of the status byte, which counts from 0: b2 for the
    // controllers, c2 for the program.
    choose (patch.comboCh, 3);
    patch.sliderMSB.setValue (5, juce::sendNotificationSync);
    patch.sliderLSB.setValue (2, juce::sendNotificationSync);
    patch.sliderPRG.setValue (10, juce::sendNotificationSync);
    TestHelpers::runMessageLoopFor (30);

    // Controller 0 carries the bank MSB in the main message. Controller 0x20 (the LSB) and the
    // program change follow as extra messages, and program 10 is stored as 09.
    EXPECT_EQ (hex (cue->midiData), "b2 00 05");
    EXPECT_EQ (extras(), juce::StringArray ("b2 20 02", "c2 09")) << "the box counts from 1, the byte from 0";
    // The order matters: a receiver applies the bank select when the program change arrives, so
    // that one must come last.
    EXPECT_EQ (fireAndCatch (cue, 3), juce::StringArray ("b2 00 05", "b2 20 02", "c2 09"));

    // The ends of the program box.
    for (const auto& [box, byte] : std::vector<std::pair<int, juce::String>> { { 1, "c2 00" }, { 128, "c2 7f" } })
    {
        // Box values 1 to 128 map to bytes 0 to 127: 128 - 1 = 127, which is 7f.
        patch.sliderPRG.setValue (box, juce::sendNotificationSync);
        EXPECT_EQ (extras()[1], byte) << box;
    }

    // Switching to the standard format keeps the bank select MSB only.
    chooseFormat (0);
    EXPECT_EQ (hex (cue->midiData), "b2 00 05");
    // With the extras gone, a later fire in this format has no leftover program change to send.
    EXPECT_TRUE (cue->getExtraMessages().isEmpty());
}

TEST_F (MidiSendPage, AStoredPatchShowsItsProgramByteAsTheNumberPlusOne)
{
    cue->messageFormat = 2;
    // Status b4 is channel 5. The messages are put straight into the cue, as if loaded, so the
    // page has to learn of them from the change message below.
    cue->setMidiData (juce::MidiMessage (0xb4, 0, 12));
    cue->setExtraMessage (std::make_unique<juce::MidiMessage> (0xb4, 0x20, 3), 0);
    cue->setExtraMessage (std::make_unique<juce::MidiMessage> (0xc4, 0), 1);
    cue->sendChangeMessage();
    TestHelpers::runMessageLoopFor (50);

    auto& patch = page->patchBankEditor;
    EXPECT_EQ (patch.comboCh.getSelectedId(), 5);
    EXPECT_DOUBLE_EQ (patch.sliderMSB.getValue(), 12.0);
    EXPECT_DOUBLE_EQ (patch.sliderLSB.getValue(), 3.0);
    EXPECT_DOUBLE_EQ (patch.sliderPRG.getValue(), 1.0);
    // Byte 00 is shown as 1. Writing the shown number back while refreshing would turn it into 01.
    EXPECT_EQ (extras()[1], "c4 00") << "showing a stored cue keeps its byte";

    // An edit writes the box minus one, never the shown number.
    patch.sliderLSB.setValue (4, juce::sendNotificationSync);
    // One edit rewrites all the messages from the boxes, so the program comes back as 1 - 1 = 0.
    EXPECT_EQ (extras(), juce::StringArray ("b4 20 04", "c4 00"));

    // A stored cue on another channel is rebuilt on the channel it shows.
    cue->setMidiData (juce::MidiMessage (0xb1, 0, 12));
    cue->sendChangeMessage();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return extras()[0] == "b1 20 04"; }));
    EXPECT_EQ (extras()[1], "c1 00");
}

TEST_F (MidiSendPage, OutputMenuSetsTheDestination)
{
    auto* port = midiHandler().addOutputDevice (-1, -1, "Synth Port", true);
    auto* plugin = addMidiOnly();
    ASSERT_NE (port, nullptr);
    ASSERT_NE (plugin, nullptr);

    // The answer is set up before the click that opens the menu.
    prompts.replyMenu (plugin->getProcessorId());
    clickLabel (*page, page->labelMidiOutput);
    // Plug-ins and hardware ports share this one field: it takes a processor id here and a device
    // id further down.
    EXPECT_EQ (cue->outputId.load(), plugin->getProcessorId());
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (page->labelMidiOutput.getText(), plugin->getName());
    const auto items = lastMenu();
    EXPECT_EQ (items[0], "Not Connected");
    EXPECT_TRUE (items.contains ("Synth Port"));

    prompts.replyMenu ((int) port->getDeviceId());
    clickLabel (*page, page->labelMidiOutput);
    EXPECT_EQ (cue->outputId.load(), (int) port->getDeviceId());

    prompts.replyCancel();
    clickLabel (*page, page->labelMidiOutput);
    EXPECT_EQ (cue->outputId.load(), (int) port->getDeviceId()) << "a dismissed menu changes nothing";

    // Disconnecting has an answer of its own, -1, apart from a dismissed menu, and the cue stores
    // it as 0.
    prompts.replyMenu (-1);
    clickLabel (*page, page->labelMidiOutput);
    EXPECT_EQ (cue->outputId.load(), 0);
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (page->labelMidiOutput.getText(), "No Device Selected");

    // An id that matches nothing must read differently from 0, no output chosen. The field is set
    // directly, so the page is refreshed by hand.
    cue->outputId = 4000;
    page->refreshFromCue();
    EXPECT_EQ (page->labelMidiOutput.getText(), "Device Not Found");
}

TEST_F (MidiSendPage, LearningPicksTheFormatOfTheMessageAndASecondClickCancels)
{
    // Planted so that the first round proves that learning clears old extra messages.
    cue->setExtraMessage (std::make_unique<juce::MidiMessage> (0xc0, 1), 0);

    struct Case
    {
        juce::MidiMessage learnt;
        int format;
    };
    // A controller and a program change fit the standard format; a pitch wheel falls back to raw
    // text. The centre value 8192 is 64 * 128, so its bytes are e0 00 40.
    for (const auto& c : { Case { juce::MidiMessage::controllerEvent (2, 7, 100), 0 },
                           Case { juce::MidiMessage::pitchWheel (1, 8192), 1 },
                           Case { juce::MidiMessage::programChange (16, 3), 0 } })
    {
        click (page->learnButton);
        EXPECT_EQ (page->learnButton.getButtonText(), "Listening..");
        // Had the clock been taken, the learn would end here and the cue would hold f8 instead of
        // the learnt message.
        learnSender.handleMidiMessage (nullptr, juce::MidiMessage::midiClock()); // passed over
        learnSender.handleMidiMessage (nullptr, c.learnt);
        // The message is taken up later on the message loop, and the button's text going back
        // marks the end of the learn.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([this] { return page->learnButton.getButtonText() == "Learn"; }));
        TestHelpers::runMessageLoopFor (30);

        EXPECT_EQ (hex (cue->midiData), hex (c.learnt));
        EXPECT_EQ (cue->messageFormat, c.format);
        EXPECT_TRUE (cue->getExtraMessages().isEmpty());
        EXPECT_EQ (page->comboCommandType.getSelectedItemIndex(), c.format);
        if (c.format == 1)
            EXPECT_EQ (page->midiDataEditor.getText(), hex (c.learnt));
    }

    const auto before = hex (cue->midiData);
    click (page->learnButton);
    click (page->learnButton);
    EXPECT_EQ (page->learnButton.getButtonText(), "Learn");
    EXPECT_FALSE (page->learnButton.getToggleState());
    // Sent after the cancel. The wait gives a late delivery time to show before the bytes are
    // compared.
    learnSender.handleMidiMessage (nullptr, juce::MidiMessage::noteOn (1, 60, (juce::uint8) 90));
    TestHelpers::runMessageLoopFor (60);
    EXPECT_EQ (hex (cue->midiData), before) << "a cancelled learn takes nothing";
}

TEST_F (MidiSendPage, TheMessageEditorWritesTheCueWithoutAChangeMessage)
{
    cue->outputId = (int) addCatcher();
    // Counting starts before the edits, so a message caused by either of them would be seen.
    ChangeCounter changes (*cue);

    click (page->messageEditor.getControllerToggle());
    page->messageEditor.getNumberSlider().setValue (7, juce::sendNotificationSync);
    TestHelpers::runMessageLoopFor (30);

    EXPECT_TRUE (cue->midiData.isController());
    EXPECT_EQ (cue->midiData.getControllerNumber(), 7);
    EXPECT_EQ (changes.count, 0);
    // The toggle and slider do not fix the value byte here, so what is sent is compared with the
    // cue's own bytes.
    EXPECT_EQ (fireAndCatch (cue, 1), juce::StringArray (hex (cue->midiData)));
}

// The cue deleted while its page shows the patch (by a cue, a controller or
// the user): neither the channel box's late report nor an edit reaches it.
TEST_F (MidiSendPage, ACueDeletedUnderThePatchEditorIsNeitherReadNorWritten)
{
    cue->messageFormat = 2;
    cue->setMidiData (juce::MidiMessage (0xb4, 0, 12));
    page->refreshFromCue(); // the channel box reports its channel asynchronously
    auto& patch = page->patchBankEditor;
    ASSERT_EQ (patch.getCue(), cue);

    juce::WeakReference<Cue> watch (cue);
    // No message loop has run since the refresh, so the channel box's report is still queued when
    // the cue is deleted.
    list->removeCue (cue, true);
    cue = nullptr;
    ASSERT_EQ (watch.get(), nullptr);
    EXPECT_EQ (patch.getCue(), nullptr);

    // The queued report is delivered here, with no cue left.
    TestHelpers::runMessageLoopFor (50);
    // No expectation follows: the edits and the redraw pass by running through without a cue.
    patch.sliderMSB.setValue (5, juce::sendNotificationSync);
    patch.sliderPRG.setValue (10, juce::sendNotificationSync);
    choose (patch.comboCh, 3);
    patch.showCueMessages();
    TestHelpers::runMessageLoopFor (20);
}
