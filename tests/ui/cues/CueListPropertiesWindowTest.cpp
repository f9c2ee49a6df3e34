// The cue list settings panel: filled from the model, every control writing
// at once, the trigger device menu over the program's MIDI inputs, and a
// panel that lets go of a deleted list and closes its call-out.
#include "base/AppUndoManager.h"
#include "cues/actions/CommentCue.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/midi/MidiHandler.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/cues/CueListComponent.h"
#include "ui/cues/CueListPropertiesWindow.h"
#include "ui/cues/CueListStatusBar.h"
#include "ui/look/VelarionLook.h"
#include "ui/commands/CommandManager.h"
#include "ui/shell/VelarionProcess.h"
#include <gtest/gtest.h>

namespace
{
/** Counts a broadcaster's change messages. */
struct CueListPropertiesWindowChangeCounter : juce::ChangeListener
{
    // JUCE delivers change messages through the message loop and merges those still pending from
    // one broadcaster, so the count is a lower bound on the changes made and stays put until the
    // loop runs.
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

// Gives each test two cue lists in a real data module, with scripted answers in place of menus.
// Tests build the panel themselves as a local, so it is gone before TearDown clears the lists.
class CueListPropertiesWindow_ : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A skip here leaves both list pointers null and the test body unrun, but googletest still
        // calls TearDown, which therefore touches neither pointer.
        if (! TestHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";
        first = lists.addNewCueList();
        second = lists.addNewCueList();
    }

    void TearDown() override
    {
        // Messages still queued are delivered while the lists exist; only then are the lists
        // cleared. The command manager and undo history are shared by the whole program, so they
        // are reset last, for the next test.
        TestHelpers::runMessageLoopFor (20);
        lists.clear();
        CommandManager::release();
        AppUndoManager::get().clearUndoHistory();
    }

    MidiHandler& midi() { return dataModule->getAudioCore()->getMidiHandler(); }

    /** Types at the caret as the keyboard does; the panel hears it through
        the message loop. */
    static void type (juce::TextEditor& field, const juce::String& text)
    {
        // One character per turn of the message loop, so the panel handles each key separately.
        // Inserting the whole text at once would give it a single change to hear.
        for (auto c : text)
        {
            field.insertTextAtCaret (juce::String::charToString (c));
            TestHelpers::runMessageLoopFor (5);
        }
    }

    static void clickDeviceLabel (CueListPropertiesWindow& panel)
    {
        // The event is made on the label but handed straight to the panel's own handler, so no
        // real pointer has to move.
        panel.mouseDown (UiTestSupport::mouseEventAt (panel.lblDeviceName, { 10.0f, 10.0f }));
    }

    UiTestSupport::ScopedDefaultLook<VelarionLook> look;
    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    // Members are destroyed in reverse order: the data module is released before the prompts, the
    // folder and the look it was built under. The reference below points into it and has to come
    // after it.
    DataModule::Ptr dataModule = new DataModule (std::make_unique<PluginManager>());
    CueListManager& lists = dataModule->getCueListManager();
    // Plain pointers to lists held by the manager. A test that removes a list must not use its
    // pointer afterwards.
    CueList* first = nullptr;
    CueList* second = nullptr;
};
} // namespace

TEST_F (CueListPropertiesWindow_, OpensFilledFromTheModelAndLaidOut)
{
    // All values are set before the panel exists and no message loop runs before the checks, so
    // they pass only if the panel reads the model while it is being built.
    first->setListNumber ("7");
    first->setArmedMidi (true);
    lists.setMSCenabled (true);
    lists.setMSCid (42);

    CueListPropertiesWindow panel (first, *dataModule);
    EXPECT_EQ (panel.getBounds(), juce::Rectangle<int> (0, 0, 250, 330));
    EXPECT_EQ (panel.nameEditor.getText(), "Cue List 1");
    EXPECT_EQ (panel.numberEditor.getText(), "7");
    EXPECT_TRUE (panel.toggleMidiArm.getToggleState());
    EXPECT_TRUE (panel.mscEnableButton.getToggleState());
    EXPECT_EQ (panel.sliderMSCid.getValue(), 42.0);
    EXPECT_EQ (panel.lblDeviceName.getText(), "No Device Selected");

    struct Case
    {
        // The component ID to look up. It must match the panel's letter for letter, unusual
        // spellings included.
        const char* name;
        juce::Rectangle<int> bounds;
        // Null for the editors, the slider and the device name, whose content comes from the
        // model; for these only the position is checked.
        const char* text;
    };
    const Case cases[] = {
        { "new label", { 0, 2, 250, 24 }, "List Name:" },
        { "nameEditor", { 5, 26, 240, 24 }, nullptr },
        { "lblListNumber", { 0, 50, 250, 24 }, "List Number:" },
        { "numberEditor", { 5, 73, 125, 24 }, nullptr },
        { "midiDeviceLabel", { 0, 111, 250, 24 }, "Midi Input Device:" },
        { "labelDeivceDescription", { 0, 130, 250, 15 }, "Device used by Triggers and MIDI Show Control" },
        { "lblDeviceName", { 0, 145, 250, 25 }, nullptr },
        { "mscSettingsLabel", { 0, 178, 250, 24 }, "Midi Show Control: (Global)" },
        { "mscEnableButton", { 0, 202, 248, 24 }, "Enable Midi Show Control" },
        { "MSCidLabel", { 2, 226, 120, 25 }, "Show Control ID:" },
        { "sliderMSCid", { 148, 226, 97, 24 }, nullptr },
        { "toggleMidiArm", { 0, 267, 248, 24 }, "Only Trigg On Midi When Armed" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto* child = panel.findChildWithID (c.name);
        ASSERT_NE (child, nullptr);
        EXPECT_EQ (child->getBounds(), c.bounds);
        if (c.text == nullptr)
            continue;
        // Labels and buttons return their text through different methods, so the child's real type
        // picks the getter.
        if (auto* label = dynamic_cast<juce::Label*> (child))
            EXPECT_EQ (label->getText(), c.text);
        else if (auto* button = dynamic_cast<juce::Button*> (child))
            EXPECT_EQ (button->getButtonText(), c.text);
    }
    EXPECT_EQ (panel.sliderMSCid.getMinimum(), 0.0);
    EXPECT_EQ (panel.sliderMSCid.getMaximum(), 127.0);

    // Two translucent bands behind the list and the MIDI Show Control settings.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds());
    // The alpha of 0xc1 is 193 of 255, so the snapshot keeps the band's own translucency. The
    // sample points fall between controls: y 100 lies between the number editor, ending at 97, and
    // the device label at 111. At y 300, below the last control, alpha 0 shows that the panel
    // paints no background of its own.
    const juce::Colour band (0xc151565b);
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 240, 100, band, 2));
    EXPECT_TRUE (UiTestSupport::pixelIs (image, 240, 253, band, 2));
    EXPECT_EQ (image.getPixelAt (240, 300).getAlpha(), 0);
}

TEST_F (CueListPropertiesWindow_, NameWritesAtEveryKeyNumberSilently)
{
    CueListPropertiesWindow panel (first, *dataModule);
    CueListPropertiesWindowChangeCounter listChanges, managerChanges;
    // The counters are registered by plain pointer and the lists outlive them, so both must be
    // removed again before this test returns.
    first->addChangeListener (&listChanges);
    lists.addChangeListener (&managerChanges);

    // With everything selected the first key replaces "Cue List 1"; otherwise the typed text would
    // be added to it.
    panel.nameEditor.selectAll();
    juce::String typed;
    for (auto c : juce::String ("Act 2"))
    {
        typed << juce::String::charToString (c);
        type (panel.nameEditor, juce::String::charToString (c));
        // The name follows the keys exactly: "A", "Ac", "Act", "Act " and "Act 2". After the
        // fourth key the trailing space is stored too, not trimmed.
        EXPECT_EQ (first->getCueName(), typed);
    }
    // Five keys, each with its own turn of the loop, give at least five messages. The manager is
    // only required to report once, as its messages may merge.
    EXPECT_GE (listChanges.count, 5);
    EXPECT_GE (managerChanges.count, 1) << "list names elsewhere follow";

    // Erased, the list shows its default name.
    panel.nameEditor.setText ({}, true);
    // The editor tells its listeners through the message loop, so the model has the empty name
    // only after this wait.
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (first->getCueName(), "");
    EXPECT_EQ (first->getDisplayName(), first->getDefaultName());

    // The number is stored without a change message.
    const int before = listChanges.count;
    panel.numberEditor.selectAll();
    type (panel.numberEditor, "12");
    EXPECT_EQ (first->getListNumber(), "12");
    // A change message would arrive late, so the loop runs once more before the count is compared;
    // without the wait a stray message could go unnoticed.
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (listChanges.count, before);

    first->removeChangeListener (&listChanges);
    lists.removeChangeListener (&managerChanges);
    EXPECT_EQ (second->getCueName(), "Cue List 2");
}

TEST_F (CueListPropertiesWindow_, ShowControlSettingsAreSharedAndTheArmToggleIsTheLists)
{
    {
        // This panel is destroyed at the end of the block, so whatever the next one shows can only
        // have come from the model.
        CueListPropertiesWindow panel (first, *dataModule);
        panel.mscEnableButton.triggerClick();
        TestHelpers::runMessageLoopFor (20);
        EXPECT_TRUE (lists.isMSCenabled());

        // A synchronous notification calls the listeners inside setValue, so the result can be
        // read without running the loop.
        panel.sliderMSCid.setValue (42, juce::sendNotificationSync);
        EXPECT_EQ (lists.getMSCid(), 42);
        // The slider limits 500 to its maximum of 127 before the panel hears of it, so the manager
        // receives 127.
        panel.sliderMSCid.setValue (500, juce::sendNotificationSync);
        EXPECT_EQ (lists.getMSCid(), 127);

        panel.toggleMidiArm.triggerClick();
        TestHelpers::runMessageLoopFor (20);
        EXPECT_TRUE (first->isArmedMidi());
        EXPECT_FALSE (second->isArmedMidi());
    }

    // The next panel, of another list, shows the same program-wide values.
    CueListPropertiesWindow other (second, *dataModule);
    EXPECT_TRUE (other.mscEnableButton.getToggleState());
    EXPECT_EQ (other.sliderMSCid.getValue(), 127.0);
    EXPECT_FALSE (other.toggleMidiArm.getToggleState());
}

TEST_F (CueListPropertiesWindow_, TheDeviceMenuOffersEnabledInputsAndConnectsTheList)
{
    // The last argument enables the input. "Keys" is enabled and appears in the menu below; "Pads"
    // is not and is left out. "Keys" is also added first, which makes it index 0 for the removal
    // at the end.
    auto* keys = midi().addInputDevice (-1, -1, "Keys", true);
    auto* pads = midi().addInputDevice (-1, -1, "Pads", false);
    ASSERT_NE (keys, nullptr);
    ASSERT_NE (pads, nullptr);
    const int keysId = (int) keys->getDeviceId();

    CueListPropertiesWindow panel (first, *dataModule);

    // A click elsewhere on the panel opens nothing.
    panel.mouseDown (UiTestSupport::mouseEventAt (panel, { 200.0f, 310.0f }));
    EXPECT_TRUE (prompts.getAsked().empty());

    // The reply is queued before the click, because the menu is answered while the click is
    // handled. A device's menu item carries its device ID.
    prompts.replyMenu (keysId);
    clickDeviceLabel (panel);
    ASSERT_EQ (prompts.getAsked().size(), 1u);
    EXPECT_EQ (prompts.getAsked()[0].buttons, juce::StringArray ({ "Not Connected", "Keys" }));
    // One choice has three effects: the list stores the ID, the list starts listening to the
    // device, and the label shows its name.
    EXPECT_EQ (first->getMidiTriggerDevice(), keysId);
    EXPECT_TRUE (keys->hasMidiListener (first));
    EXPECT_EQ (panel.lblDeviceName.getText(), "Keys");

    // Dismissed: nothing changes.
    prompts.replyMenu (0);
    clickDeviceLabel (panel);
    EXPECT_EQ (first->getMidiTriggerDevice(), keysId);

    // "Not Connected": the list lets go and has no device.
    prompts.replyMenu (CueListPropertiesWindow::notConnectedId);
    clickDeviceLabel (panel);
    // As a stored value 0 means no device, but as a menu reply it means dismissed and keeps the
    // old device. "Not Connected" therefore needs a reply ID of its own.
    EXPECT_EQ (first->getMidiTriggerDevice(), 0);
    EXPECT_FALSE (keys->hasMidiListener (first));
    EXPECT_EQ (panel.lblDeviceName.getText(), "No Device Selected");

    // A device removed after it was chosen.
    prompts.replyMenu (keysId);
    clickDeviceLabel (panel);
    // The list still holds the ID of an input that is gone. A new panel reads it and shows a text
    // different from the one for no device.
    midi().removeInputDevice (0);
    CueListPropertiesWindow later (first, *dataModule);
    EXPECT_EQ (later.lblDeviceName.getText(), "Device Not Found");
    EXPECT_EQ (prompts.getNumPending(), 0);
}

TEST_F (CueListPropertiesWindow_, DeletingTheListClosesItsCallOutAndAClosedViewClosesItsOwn)
{
    // A call-out box closes itself when another program takes the X focus.
    const XWindows::KeyboardLock keyboard;
    CueListComponent view (lists, *dataModule);
    view.setCueList (second);
    auto& bar = view.getStatusBar();
    bar.settingsButton.triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return bar.getSettingsCallOut() != nullptr; }));
    // A safe pointer turns null when its component is deleted, which is how this test sees that a
    // box or panel has closed.
    juce::Component::SafePointer<juce::CallOutBox> box (bar.getSettingsCallOut());
    juce::Component::SafePointer<CueListPropertiesWindow> panel (
        dynamic_cast<CueListPropertiesWindow*> (box->getChildComponent (0)));
    ASSERT_NE (panel, nullptr);
    EXPECT_EQ (panel->getCueList(), second);

    // A second click replaces the box: one settings panel per view.
    bar.settingsButton.triggerClick();
    // The old pointer must be null and a new box present; the second condition alone would already
    // hold for the first box.
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return box == nullptr && bar.getSettingsCallOut() != nullptr; }));
    box = bar.getSettingsCallOut();
    ASSERT_NE (box, nullptr);
    panel = dynamic_cast<CueListPropertiesWindow*> (box->getChildComponent (0));
    ASSERT_NE (panel, nullptr);

    TestHelpers::runMessageLoopFor (20);
    // Shows that the box stays open by itself, so its closing below can be put down to the removal
    // of the list.
    ASSERT_NE (box, nullptr) << "open until the list goes";
    lists.removeCueList (1, false);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return box == nullptr && panel == nullptr; }));

    // A panel left open on a deleted list writes nothing and does not ask.
    auto* doomed = lists.addNewCueList();
    // This panel stands outside any call-out box, so nothing closes it and it outlives its list.
    CueListPropertiesWindow orphan (doomed, *dataModule);
    lists.removeCueList (lists.indexOfCueList (doomed), false);
    TestHelpers::runMessageLoopFor (20);
    orphan.nameEditor.setText ("x", true);
    orphan.numberEditor.setText ("9", true);
    orphan.toggleMidiArm.triggerClick();
    clickDeviceLabel (orphan);
    TestHelpers::runMessageLoopFor (20);
    EXPECT_EQ (orphan.getCueList(), nullptr);
    EXPECT_TRUE (prompts.getAsked().empty());

    // The view goes (its window closed): its call-out goes with it.
    view.setCueList (first);
    bar.settingsButton.triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return bar.getSettingsCallOut() != nullptr; }));
    box = bar.getSettingsCallOut();
    {
        CueListComponent closing (lists, *dataModule);
        closing.setCueList (first);
        closing.getStatusBar().settingsButton.triggerClick();
        juce::Component::SafePointer<juce::CallOutBox> own;
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
            own = closing.getStatusBar().getSettingsCallOut();
            return own != nullptr;
        }));
        // Handed to the outer pointer so that the box can still be watched after the view that
        // opened it is destroyed at the end of this block.
        box = own;
    }
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return box == nullptr; }));
    EXPECT_NE (bar.getSettingsCallOut(), nullptr) << "another view's call-out stays";
    if (auto* open = bar.getSettingsCallOut())
        open->dismiss();
}
