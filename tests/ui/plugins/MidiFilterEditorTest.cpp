/*
 * Drives a MidiFilterEditor by calling its controls and callbacks directly, then checks both the
 * stored filter entries and what the rows and widgets show. The fixture binds the editor to the
 * filter of one MidiProperties, counts that object's change messages, and can send note ons
 * through its rules to see which ones pass. Change messages arrive through the message loop, so a
 * test that checks an announcement has to pump the loop and use up older messages first. Later
 * tests replace, free or delete the data under an open editor, and the last one reaches the editor
 * through MidiFilterTab and a scripted dialog.
 */
#include "support/ScriptedPrompts.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/plugins/MidiFilterEditor.h"
#include "ui/plugins/MidiFilterTab.h"
#include <gtest/gtest.h>

using TestHelpers::runMessageLoopUntil;

namespace
{
// JUCE merges change messages that are still waiting for delivery, so the count tells that
// something was sent, not how many edits were made.
struct MidiFilterEditorChangeCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

class MidiFilterEditorTest : public ::testing::Test
{
protected:
    MidiFilterEditorTest()
    {
        properties.addChangeListener (&changes);
        editor.setFilter (&properties.filter);
    }

    // The counter is declared after the properties and so dies before them; without this call the
    // broadcaster would be left with a dangling listener.
    ~MidiFilterEditorTest() override { properties.removeChangeListener (&changes); }

    /** Waits for the owner's change message that the last edit sent. */
    bool changeSent()
    {
        // The count is cleared whether or not a message came, so the next call reports only what
        // is delivered after this one.
        const bool sent = runMessageLoopUntil ([&] { return changes.count > 0; }, 2000);
        changes.count = 0;
        return sent;
    }

    // Goes straight to the callback, so the button's enabled state is not consulted. That lets a
    // test click a disabled button and check that the handler copes by itself.
    void click (juce::Button& button) { editor.buttonClicked (&button); }

    /** What leaves the rules of a block of the given notes (note numbers of
        the note ons that pass). */
    std::vector<int> notesThrough (std::initializer_list<int> notes)
    {
        juce::MidiBuffer buffer;
        int time = 0;
        for (auto note : notes)
            buffer.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 100), time++);
        // The rules rewrite the buffer in place: notes 59, 60, 61 go in at samples 0, 1, 2, and
        // what is left is read back from the same buffer.
        properties.processMidiBuffer (buffer);

        std::vector<int> result;
        for (const auto event : buffer)
            if (event.getMessage().isNoteOn())
                result.push_back (event.getMessage().getNoteNumber());
        // Let go of them again so the next block starts clean.
        properties.releaseAllHeldNotes();
        juce::MidiBuffer flush;
        // The empty block gives the rules a chance to send whatever the release produces; it lands
        // in flush and is thrown away instead of showing up in the next call.
        properties.processMidiBuffer (flush);
        return result;
    }

    // Declared first so that it is destroyed last: the editor and the counter both refer to it.
    VrProcessorBase::MidiProperties properties;
    MidiFilterEditorChangeCounter changes;
    MidiFilterEditor editor;
};
} // namespace

TEST_F (MidiFilterEditorTest, ANewEntryIsSelectedAtOnceWithItsDefaults)
{
    EXPECT_FALSE (editor.modeCombo.isEnabled());
    EXPECT_TRUE (editor.toggleNoteOn.getToggleState());

    click (editor.addButton);
    ASSERT_EQ (properties.filter.getNumEntries(), 1);
    auto* entry = properties.filter.getEntry (0);
    EXPECT_EQ (editor.getSelectedEntry(), entry);
    EXPECT_EQ (editor.listBox.getSelectedRow(), 0);
    EXPECT_EQ (entry->messageType.load(), MidiFilterType::noteOn);
    EXPECT_EQ (entry->filterMode.load(), MidiFilterMode::single);
    // The number and the range are separate fields, both filled whatever the mode, so a new entry
    // switched to range mode starts with the full 0 to 127.
    EXPECT_EQ (entry->msgNumber.load(), 0);
    EXPECT_EQ (entry->rangeStart.load(), 0);
    EXPECT_EQ (entry->rangeEnd.load(), 127);
    EXPECT_TRUE (editor.modeCombo.isEnabled());
    EXPECT_TRUE (editor.removeButton.isEnabled());
    EXPECT_TRUE (editor.sliderMessageNr.isVisible());
    EXPECT_FALSE (editor.sliderFrom.isVisible());
    EXPECT_EQ (editor.getRowText (0), "Note On Number 0");

    // The project must hear of additions too, not only removals.
    EXPECT_TRUE (changeSent());
}

TEST_F (MidiFilterEditorTest, RowTextsByTypeAndMode)
{
    struct Case
    {
        // Initialised in the order type, mode, range start, range end, number; a row text uses
        // only the fields its mode needs.
        MidiFilterEntry entry;
        const char* text;
    };

    // The last two cases use values that have no name: mode 9 gives the type's text alone, and
    // type 12 gives an empty type name, so its text begins with the space before "Number".
    const Case cases[] = {
        { { MidiFilterType::noteOff, MidiFilterMode::single, 0, 0, 60 }, "Note Off Number 60" },
        { { MidiFilterType::controlChange, MidiFilterMode::range, 1, 7, 0 }, "Controller Message between 1 and 7" },
        { { MidiFilterType::pitchBend, MidiFilterMode::all, 0, 0, 0 }, "All Pitch Wheel messages" },
        { { MidiFilterType::polyAftertouch, MidiFilterMode::single, 0, 0, 5 }, "After Touch Number 5" },
        { { MidiFilterType::noteOnOrOff, 9, 0, 0, 0 }, "Note On & Off" },
        { { 12, MidiFilterMode::single, 0, 0, 3 }, " Number 3" },
    };

    for (const auto& c : cases)
        properties.filter.addEntry (c.entry);

    // The entries went into the filter behind the editor's back, so it is bound again before its
    // rows are read.
    editor.setFilter (&properties.filter);
    ASSERT_EQ (editor.getNumRows(), (int) std::size (cases));
    for (int row = 0; row < (int) std::size (cases); ++row)
        EXPECT_EQ (editor.getRowText (row), cases[row].text) << row;
    EXPECT_EQ (editor.getRowText ((int) std::size (cases)), "");

    // An unknown mode leaves the visibility as it was; the type toggle of
    // an unknown type changes nothing.
    editor.listBox.selectRow (2); // mode All
    // Row 2 has hidden the number slider and kept its label. Finding the same state after row 4
    // shows that mode 9 switched nothing; treated as single, it would have brought the slider
    // back.
    editor.listBox.selectRow (4);
    EXPECT_FALSE (editor.sliderMessageNr.isVisible());
    EXPECT_TRUE (editor.labelMessageNr.isVisible());
    // Selecting a row loads the controls from the entry, and that must not write a known type back
    // over the 12.
    editor.listBox.selectRow (5);
    EXPECT_EQ (properties.filter.getEntry (5)->messageType.load(), 12);
}

TEST_F (MidiFilterEditorTest, ControlsEditTheSelectedEntryInPlaceAndEachEditIsAnnounced)
{
    click (editor.addButton);
    // Uses up the message from adding the entry, so that the next true can only come from the
    // toggle.
    changeSent();
    auto* entry = editor.getSelectedEntry();

    editor.toggleController.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (entry->messageType.load(), MidiFilterType::controlChange);
    // The type toggles exclude each other: switching one on takes the former one off.
    EXPECT_FALSE (editor.toggleNoteOn.getToggleState());
    EXPECT_TRUE (changeSent());

    // In this combo index 1 is range and index 2 is all.
    editor.modeCombo.setSelectedItemIndex (1, juce::sendNotificationSync);
    EXPECT_EQ (entry->filterMode.load(), MidiFilterMode::range);
    EXPECT_TRUE (editor.sliderFrom.isVisible());
    EXPECT_TRUE (editor.labelTo.isVisible());
    EXPECT_FALSE (editor.sliderMessageNr.isVisible());
    EXPECT_FALSE (editor.labelMessageNr.isVisible());
    EXPECT_TRUE (changeSent());

    // No order is enforced between the two ends.
    editor.sliderFrom.setValue (90.0, juce::sendNotificationSync);
    editor.sliderTo.setValue (10.0, juce::sendNotificationSync);
    EXPECT_EQ (entry->rangeStart.load(), 90);
    EXPECT_EQ (entry->rangeEnd.load(), 10);
    EXPECT_TRUE (changeSent());

    editor.modeCombo.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_FALSE (editor.sliderMessageNr.isVisible());
    EXPECT_FALSE (editor.sliderFrom.isVisible());
    EXPECT_FALSE (editor.sliderTo.isVisible());
    // Mode all hides all three sliders, but the number's label stays visible, unlike in range
    // mode.
    EXPECT_TRUE (editor.labelMessageNr.isVisible());
    EXPECT_EQ (editor.getRowText (0), "All Controller messages");
}

TEST_F (MidiFilterEditorTest, RemovingSelectsTheRowAboveOrClearsTheSelection)
{
    for (int i = 0; i < 3; ++i)
        click (editor.addButton);
    changeSent();

    // Nothing selected: nothing removed.
    editor.listBox.deselectAllRows();
    EXPECT_FALSE (editor.removeButton.isEnabled());
    // The button is disabled here, yet the callback still runs, so the handler itself must do
    // nothing without a selection.
    click (editor.removeButton);
    EXPECT_EQ (properties.filter.getNumEntries(), 3);

    // Kept only to compare addresses; the entry is removed further down and must not be read
    // through this pointer afterwards.
    auto* first = properties.filter.getEntry (0);
    editor.listBox.selectRow (2);
    click (editor.removeButton);
    EXPECT_EQ (properties.filter.getNumEntries(), 2);
    // Removing row 2 of 0 to 2 leaves rows 0 and 1, and the selection moves up to row 1.
    EXPECT_EQ (editor.listBox.getSelectedRow(), 1);
    EXPECT_EQ (editor.getSelectedEntry(), properties.filter.getEntry (1));
    EXPECT_TRUE (changeSent());

    editor.listBox.selectRow (0);
    click (editor.removeButton);
    EXPECT_EQ (properties.filter.getNumEntries(), 1);
    EXPECT_NE (properties.filter.getEntry (0), first);
    // Row 0 has no row above it, so nothing is selected even though one entry is left.
    EXPECT_EQ (editor.listBox.getSelectedRow(), -1);
    EXPECT_EQ (editor.getSelectedEntry(), nullptr);
    EXPECT_FALSE (editor.modeCombo.isEnabled());
}

TEST_F (MidiFilterEditorTest, WithoutAFilterTheButtonsChangeNothing)
{
    MidiFilterEditor loose;
    EXPECT_EQ (loose.getNumRows(), 0);
    loose.buttonClicked (&loose.addButton);
    loose.buttonClicked (&loose.removeButton);
    EXPECT_EQ (loose.getNumRows(), 0);
    EXPECT_EQ (loose.getSelectedEntry(), nullptr);
}

TEST_F (MidiFilterEditorTest, NotesLeavingTheRulesFollowEveryEdit)
{
    properties.filter.filterEnabled.store (true);
    // An enabled filter without entries blocks nothing; this is the baseline for the steps below.
    EXPECT_EQ (notesThrough ({ 59, 60, 61 }), (std::vector<int> { 59, 60, 61 }));

    click (editor.addButton);
    editor.sliderMessageNr.setValue (60.0, juce::sendNotificationSync);
    // The entry still has its default type and mode, Note On and single, so only note 60 is held
    // back.
    EXPECT_EQ (notesThrough ({ 59, 60, 61 }), (std::vector<int> { 59, 61 }));

    editor.modeCombo.setSelectedItemIndex (1, juce::sendNotificationSync);
    editor.sliderFrom.setValue (60.0, juce::sendNotificationSync);
    editor.sliderTo.setValue (61.0, juce::sendNotificationSync);
    // Both ends belong to the range: 60 and 61 are blocked and 59 passes.
    EXPECT_EQ (notesThrough ({ 59, 60, 61 }), (std::vector<int> { 59 }));

    editor.toggleNoteOff.setToggleState (true, juce::sendNotificationSync);
    // The entry now matches note offs only, so the note ons pass although the range is still 60 to
    // 61.
    EXPECT_EQ (notesThrough ({ 59, 60, 61 }), (std::vector<int> { 59, 60, 61 }));

    editor.toggleNoteOnOff.setToggleState (true, juce::sendNotificationSync);
    editor.modeCombo.setSelectedItemIndex (2, juce::sendNotificationSync);
    EXPECT_TRUE (notesThrough ({ 59, 60, 61 }).empty());

    click (editor.removeButton);
    EXPECT_EQ (notesThrough ({ 59, 60, 61 }), (std::vector<int> { 59, 60, 61 }));
}

// While the editor is open a recall (a MIDI route cue) may replace the
// entries, and a cue or the user may delete the properties' owner: the
// editor then writes neither the entry it had selected nor the properties.
TEST_F (MidiFilterEditorTest, EntriesReplacedOrPropertiesDeletedUnderTheEditorAreNotTouched)
{
    click (editor.addButton);
    ASSERT_NE (editor.getSelectedEntry(), nullptr);

    VrProcessorBase::MidiProperties recalled;
    recalled.filter.addEntry ({ MidiFilterType::controlChange, MidiFilterMode::all, 0, 127, 7 });
    // Replaces the list, so the entry selected above no longer exists when the controls are moved.
    properties.copyFrom (recalled, true);
    EXPECT_EQ (editor.getSelectedEntry(), nullptr);
    // These three edits aim at number, mode and type, the three fields checked below on the entry
    // that replaced the selected one.
    editor.sliderMessageNr.setValue (61.0, juce::sendNotificationSync);
    editor.modeCombo.setSelectedItemIndex (1, juce::sendNotificationSync);
    editor.toggleProgram.setToggleState (true, juce::sendNotificationSync);
    ASSERT_EQ (properties.filter.getNumEntries(), 1);
    auto* kept = properties.filter.getEntry (0);
    EXPECT_EQ (kept->messageType.load(), MidiFilterType::controlChange);
    EXPECT_EQ (kept->filterMode.load(), MidiFilterMode::all);
    EXPECT_EQ (kept->msgNumber.load(), 7);

    // Held on the heap so the test can delete the filter's owner while the editor is still bound
    // to it.
    auto owned = std::make_unique<VrProcessorBase::MidiProperties>();
    editor.setFilter (&owned->filter);
    click (editor.addButton);
    ASSERT_NE (editor.getSelectedEntry(), nullptr);
    owned.reset();
    EXPECT_EQ (editor.getFilter(), nullptr);
    EXPECT_EQ (editor.getSelectedEntry(), nullptr);
    EXPECT_EQ (editor.getNumRows(), 0);
    editor.sliderFrom.setValue (3.0, juce::sendNotificationSync);
    editor.modeCombo.setSelectedItemIndex (2, juce::sendNotificationSync);
    click (editor.addButton);
    click (editor.removeButton);
    editor.setBounds (0, 0, 600, 300);
    // Painting asks for rows as well, so it is run with the filter gone and with a row index that
    // no longer exists.
    UiTestSupport::paintImage (600, 300, [&] (juce::Graphics& g) {
        editor.paintEntireComponent (g, false);
        editor.paintListBoxItem (0, g, 300, 20, true);
    });
}

// An entry freed while the editor is open (a recall emptied the list) may
// give its address to an entry added after it: the editor never takes that
// one for the entry it had selected, and edits nothing.
TEST_F (MidiFilterEditorTest, ANewEntryAtAFreedEntrysAddressIsNotTakenForTheSelectedOne)
{
    click (editor.addButton);
    // After clearEntries() this pointer serves only as an address to compare with.
    const auto* freed = editor.getSelectedEntry();
    ASSERT_NE (freed, nullptr);
    properties.filter.clearEntries();

    MidiFilterEntry* reused = nullptr;
    // Each entry that misses stays in the filter and keeps its own address taken, so the next
    // attempt gets another one.
    for (int i = 0; i < 64 && reused == nullptr; ++i)
        if (auto* added = properties.filter.addEntry ({ MidiFilterType::controlChange, MidiFilterMode::all, 0, 127, 7 });
            added == freed)
            reused = added;
    // Whether an address is used again is up to the allocator, so a miss skips the test instead of
    // failing it.
    if (reused == nullptr)
        GTEST_SKIP() << "no new entry took the freed one's address";

    EXPECT_EQ (editor.getSelectedEntry(), nullptr);
    editor.sliderMessageNr.setValue (61.0, juce::sendNotificationSync);
    editor.modeCombo.setSelectedItemIndex (1, juce::sendNotificationSync);
    editor.toggleProgram.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (reused->messageType.load(), MidiFilterType::controlChange);
    EXPECT_EQ (reused->filterMode.load(), MidiFilterMode::all);
    EXPECT_EQ (reused->msgNumber.load(), 7);

    // Chosen again in the list, it is edited.
    editor.listBox.updateContent();
    // Deselecting first makes the next selectRow() a real change; a ListBox ignores a request for
    // a row that is already selected.
    editor.listBox.deselectAllRows();
    editor.listBox.selectRow (properties.filter.getEntries().indexOf (reused));
    EXPECT_EQ (editor.getSelectedEntry(), reused);
    editor.sliderMessageNr.setValue (62.0, juce::sendNotificationSync);
    EXPECT_EQ (reused->msgNumber.load(), 62);
}

TEST (MidiFilterTab, SummaryAndTheEditorDialog)
{
    ScriptedPrompts prompts;
    VrProcessorBase::MidiProperties properties;
    MidiFilterTab tab;
    tab.midiProperties = &properties;
    tab.refresh();
    EXPECT_EQ (tab.filterContent.getText(), "Filter is empty");
    EXPECT_EQ (tab.getHeight(), 30);

    // The reply has to be queued before the click, because it plays the user inside the dialog
    // that the click opens.
    prompts.replyDialog ([] (juce::Component& content)
    {
        auto& editor = dynamic_cast<MidiFilterEditor&> (content);
        editor.buttonClicked (&editor.addButton);
        return 1;
    });
    tab.buttonClicked (&tab.editFilterButton);
    ASSERT_FALSE (prompts.getAsked().empty());
    EXPECT_EQ (prompts.getAsked().back().title, "Midi Filter Editor");
    EXPECT_EQ (properties.filter.getNumEntries(), 1);
    // No refresh() is called here: the tab brings its summary up to date itself once the dialog
    // has been answered.
    EXPECT_EQ (tab.filterContent.getText(), "Filter has 1 Items");

    tab.buttonClicked (&tab.filterButton);
    tab.refresh();
    EXPECT_TRUE (tab.filterButton.getToggleState());
    // An enabled filter opens the tab from 30 to 80 pixels; without properties it falls back to
    // 30.
    EXPECT_EQ (tab.getHeight(), 80);

    tab.midiProperties = nullptr;
    tab.refresh();
    EXPECT_FALSE (tab.filterButton.getToggleState());
    EXPECT_EQ (tab.getHeight(), 30);
}
