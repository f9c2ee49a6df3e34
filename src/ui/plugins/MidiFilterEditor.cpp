/*
 * Connects a list box and a set of controls to the live entries of one filter. Selecting a row
 * runs selectEntry and then updateControls, which loads the entry into the controls. In the other
 * direction, a control's callback asks getSelectedEntry for the entry, stores the new value in it,
 * redraws the list and sends the owner's change message. Loading must not look like editing, so
 * the combo box and sliders are set without notification, while the type toggles do notify and
 * buttonClicked ignores a type that is already stored.
 */
#include "ui/plugins/MidiFilterEditor.h"
#include "look/ColourPalette.h"
#include "ui/look/RowPainters.h"
#include "ui/plugins/MidiTabParts.h"

namespace
{
// Bounds the row texts, the toggle table in toggleForType() and the loops over types. Both tables
// are indexed by message type, so a further type needs an entry at the same place in each.
constexpr int numTypes = 8;
constexpr int typeToggleGroup = 1;

// The row text of each message type, by MidiFilterType value.
const char* const typeRowTexts[numTypes] = { "Note On",        "Note Off",    "Note On & Off", "Controller",
                                             "Program Change", "Pitch Wheel", "After Touch",   "Active Sense" };

void setUpFilterEditorLabel (juce::Label& label, const juce::String& text)
{
    MidiTabParts::setUpLabel (label, text, 12.0f, juce::Colour (0xfff2f2f2));
}

void setUpFilterSlider (juce::Slider& slider)
{
    slider.setTooltip (TRANS ("Set the message number to filter"));
    // MIDI data values have seven bits, hence 0 to 127 in whole steps.
    slider.setRange (0.0, 127.0, 1.0);
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, 30, 20);
}
} // namespace

MidiFilterEditor::MidiFilterEditor()
{
    addAndMakeVisible (listBox);

    struct ToggleSetUp
    {
        juce::ToggleButton& toggle;
        const char* text;
        const char* tooltip;
    };

    // The order here is free, since each row names its toggle directly. The order that must match
    // the type values is the one in toggleForType().
    const ToggleSetUp toggles[] = {
        { toggleNoteOn, "Note On", "Sent when key is pressed" },
        { toggleNoteOff, "Note Off", "Sent when key is released" },
        { toggleNoteOnOff, "Note On & Off", "Sent when key is changed" },
        { toggleController, "Controller", "Sent when a controller is changed" },
        { togglePitch, "Pitch Wheel", nullptr },
        { toggleAfterTouch, "Aftertouch", nullptr },
        { toggleActiveSense, "Active Sense",
          "Some devices send this message to let other devices know that there is still a good MIDI connection "
          "between the two" },
        { toggleProgram, "Program Change", "Sent to change preset on a device" },
    };

    for (const auto& setUp : toggles)
    {
        setUp.toggle.setButtonText (TRANS (setUp.text));
        if (setUp.tooltip != nullptr)
            setUp.toggle.setTooltip (TRANS (setUp.tooltip));
        // One shared radio group makes the types exclusive: switching one on switches the others
        // off.
        setUp.toggle.setRadioGroupId (typeToggleGroup);
        setUp.toggle.setColour (juce::ToggleButton::textColourId, juce::Colours::white);
        setUp.toggle.addListener (this);
    }

    addAndMakeVisible (toggleNoteOn);
    setUpFilterEditorLabel (labelMsgType, TRANS ("Message Type:"));
    addAndMakeVisible (labelMsgType);

    addButton.setButtonText (TRANS ("Add New"));
    addButton.setTooltip (TRANS ("Add a new filter with the current settings"));
    removeButton.setButtonText (TRANS ("Remove"));
    removeButton.setTooltip (TRANS ("Remove selected filter"));
    okButton.setButtonText (TRANS ("Ok"));
    okButton.setTooltip (TRANS ("Close filter editor"));

    for (auto* button : { &addButton, &removeButton, &okButton })
    {
        addAndMakeVisible (button);
        button->addListener (this);
    }

    for (auto* toggle : { &toggleNoteOff, &toggleNoteOnOff, &toggleController, &togglePitch, &toggleAfterTouch,
                          &toggleActiveSense, &toggleProgram })
        addAndMakeVisible (toggle);

    modeCombo.setTooltip (TRANS ("Change how the message is filtered"));
    modeCombo.setEditableText (false);
    modeCombo.setJustificationType (juce::Justification::centredLeft);
    modeCombo.setTextWhenNothingSelected ({});
    modeCombo.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
    // The ids start at 1 because a combo box keeps 0 for "nothing selected". The filter mode is
    // the item's index, not its id, so the items must stay in the order of the mode values.
    modeCombo.addItem (TRANS ("Specific"), 1);
    modeCombo.addItem (TRANS ("Range"), 2);
    modeCombo.addItem (TRANS ("All"), 3);
    modeCombo.addListener (this);
    addAndMakeVisible (modeCombo);

    setUpFilterEditorLabel (labelMode, TRANS ("Mode:"));
    addAndMakeVisible (labelMode);

    for (auto* slider : { &sliderMessageNr, &sliderFrom, &sliderTo })
    {
        setUpFilterSlider (*slider);
        slider->addListener (this);
        addAndMakeVisible (slider);
    }

    setUpFilterEditorLabel (labelRange, TRANS ("Range:"));
    setUpFilterEditorLabel (labelTo, TRANS ("To"));
    setUpFilterEditorLabel (labelMessageNr, TRANS ("Message Nr:"));
    addAndMakeVisible (labelRange);
    addAndMakeVisible (labelTo);
    addAndMakeVisible (labelMessageNr);

    setSize (600, 300);
    // There is no filter yet, so this puts the controls into their disabled state.
    updateControls();
}

MidiFilterEditor::~MidiFilterEditor()
{
    // The list box is a member and outlives this destructor's body. Without a model it cannot call
    // back into an editor that is half destroyed.
    listBox.setModel (nullptr);
}

void MidiFilterEditor::setFilter (MidiMessageFilter* newFilter)
{
    // The weak reference is to the owner, because the filter is a member of it and goes when it
    // goes. getFilter() takes the same way back.
    properties = newFilter != nullptr ? &newFilter->owner : nullptr;
    // Dropped before the refresh below, so that an index chosen in the former filter is not
    // applied to the new one.
    selectEntry (-1);
    updateControls();
    updateList();
}

MidiMessageFilter* MidiFilterEditor::getFilter() const noexcept
{
    auto* owner = properties.get();
    return owner != nullptr ? &owner->filter : nullptr;
}

void MidiFilterEditor::selectEntry (int index)
{
    auto* filter = getFilter();
    // With three entries, 0 to 2 are accepted; 3 or -1 clears the selection.
    const bool valid = filter != nullptr && juce::isPositiveAndBelow (index, filter->getNumEntries());
    selectedIndex = valid ? index : -1;
    selectedAtRemovals = valid ? filter->getRemovalCount() : 0;
}

MidiFilterEntry* MidiFilterEditor::getSelectedEntry() const noexcept
{
    auto* filter = getFilter();
    // An entry selected as index 2 at a removal count of 5 is given up once the count differs,
    // even if there still is an index 2, because another entry may have moved there.
    if (filter == nullptr || selectedIndex < 0 || filter->getRemovalCount() != selectedAtRemovals)
        return nullptr;
    return filter->getEntry (selectedIndex);
}

void MidiFilterEditor::updateList()
{
    // updateContent() takes in a changed number of rows. The repaint is for edits that change a
    // row's text while the number stays the same.
    listBox.updateContent();
    listBox.repaint();
}

void MidiFilterEditor::sendChangeMessage()
{
    if (auto* owner = properties.get())
        owner->sendChangeMessage();
}

juce::ToggleButton* MidiFilterEditor::toggleForType (int type) noexcept
{
    // Indexed by message type. setEntryControlsEnabled() uses the result untested because its loop
    // stays within the table; a type read from an entry has to be tested for null.
    juce::ToggleButton* byType[numTypes] = { &toggleNoteOn,     &toggleNoteOff,  &toggleNoteOnOff, &toggleController,
                                             &toggleProgram,    &togglePitch,    &toggleAfterTouch, &toggleActiveSense };
    return juce::isPositiveAndBelow (type, numTypes) ? byType[type] : nullptr;
}

void MidiFilterEditor::setEntryControlsEnabled (bool shouldBeEnabled)
{
    for (int type = 0; type < numTypes; ++type)
        toggleForType (type)->setEnabled (shouldBeEnabled);

    // "Add New" and "Ok" are left out, as both must work with nothing selected.
    for (juce::Component* c : std::initializer_list<juce::Component*> { &modeCombo, &sliderMessageNr, &sliderFrom,
                                                                        &sliderTo, &removeButton })
        c->setEnabled (shouldBeEnabled);
}

void MidiFilterEditor::updateControls()
{
    auto* entry = getSelectedEntry();
    if (entry == nullptr)
    {
        // Falls back to the first type. The notification reaches buttonClicked(), which finds no
        // selected entry and so stores nothing.
        toggleNoteOn.setToggleState (true, juce::sendNotificationSync);
        setEntryControlsEnabled (false);
        return;
    }

    setEntryControlsEnabled (true);

    // The click this sends finds the same type already in the entry, so it neither stores nor
    // reports a change. A type outside the table leaves the toggles alone.
    if (auto* toggle = toggleForType (entry->messageType.load()))
        toggle->setToggleState (true, juce::sendNotificationSync);

    const int mode = entry->filterMode.load();
    // Without notification, or loading an entry would run the edit callbacks and report a change
    // nobody made.
    modeCombo.setSelectedItemIndex (mode, juce::dontSendNotification);
    sliderMessageNr.setValue (entry->msgNumber.load(), juce::dontSendNotification);
    sliderFrom.setValue (entry->rangeStart.load(), juce::dontSendNotification);
    sliderTo.setValue (entry->rangeEnd.load(), juce::dontSendNotification);

    // A mode value other than these three leaves the visibility as it was.
    if (mode == MidiFilterMode::single || mode == MidiFilterMode::range || mode == MidiFilterMode::all)
    {
        const bool single = mode == MidiFilterMode::single;
        const bool range = mode == MidiFilterMode::range;
        sliderMessageNr.setVisible (single);
        labelMessageNr.setVisible (! range);
        sliderFrom.setVisible (range);
        sliderTo.setVisible (range);
        labelRange.setVisible (range);
        labelTo.setVisible (range);
    }
}

juce::String MidiFilterEditor::getRowText (int row) const
{
    auto* filter = getFilter();
    // A list box can ask for rows past the last entry, and the filter may have shrunk since. Both
    // give an empty text.
    if (filter == nullptr || ! juce::isPositiveAndBelow (row, filter->getNumEntries()))
        return {};

    const auto* entry = filter->getEntry (row);
    const int type = entry->messageType.load();
    const auto typeText = juce::isPositiveAndBelow (type, numTypes) ? TRANS (typeRowTexts[type]) : juce::String();

    switch (entry->filterMode.load())
    {
        case MidiFilterMode::single:
            return typeText + TRANS (" Number ") + juce::String (entry->msgNumber.load());
        case MidiFilterMode::range:
            return typeText
                   + TRANS (" Message between " + juce::String (entry->rangeStart.load()) + TRANS (" and ")
                            + juce::String (entry->rangeEnd.load()));
        case MidiFilterMode::all:
            return TRANS ("All ") + typeText + TRANS (" messages");
        default:
            return typeText;
    }
}

void MidiFilterEditor::paint (juce::Graphics& g)
{
    g.fillAll (colourDarkGrey);
}

void MidiFilterEditor::resized()
{
    const int w = getWidth(), h = getHeight();
    labelMsgType.setBounds (0, 0, 150, 24);
    addButton.setBounds (192, 21, 77, 24);
    removeButton.setBounds (192, 49, 77, 24);
    toggleNoteOn.setBounds (8, 24, 150, 20);
    toggleNoteOff.setBounds (8, 40, 150, 20);
    toggleNoteOnOff.setBounds (8, 56, 150, 20);
    toggleController.setBounds (8, 72, 150, 20);
    toggleProgram.setBounds (8, 88, 150, 20);
    togglePitch.setBounds (8, 104, 150, 20);
    toggleAfterTouch.setBounds (8, 120, 150, 20);
    toggleActiveSense.setBounds (8, 136, 150, 20);
    labelMode.setBounds (0, 152, 150, 24);
    // The number controls and the range controls have separate places, so a change of mode needs
    // just setVisible() and no new layout.
    labelMessageNr.setBounds (128, 152, 80, 24);
    modeCombo.setBounds (8, 176, 112, 24);
    sliderMessageNr.setBounds (136, 176, 64, 24);
    labelRange.setBounds (0, 200, 64, 24);
    sliderFrom.setBounds (8, 224, 64, 24);
    labelTo.setBounds (80, 224, 24, 24);
    sliderTo.setBounds (112, 224, 64, 24);
    // At the initial 600 by 300 the button sits at y 268 and the list is 324 wide. These two alone
    // follow the editor's size.
    okButton.setBounds (6, h - 32, 62, 24);
    listBox.setBounds (276, 0, w - 276, h);
}

int MidiFilterEditor::getNumRows()
{
    auto* filter = getFilter();
    return filter != nullptr ? filter->getNumEntries() : 0;
}

void MidiFilterEditor::paintListBoxItem (int rowNumber, juce::Graphics& g, int width, int height, bool rowIsSelected)
{
    paintListRow (getRowText (rowNumber), g, width, height, rowIsSelected, juce::Colour(), juce::Colour(), 3);
}

void MidiFilterEditor::selectedRowsChanged (int lastRowSelected)
{
    // updateControls() reads the entry through getSelectedEntry(), so the selection has to be set
    // first. A row of -1, for an empty selection, disables the controls.
    selectEntry (lastRowSelected);
    updateControls();
}

void MidiFilterEditor::buttonClicked (juce::Button* button)
{
    auto* filter = getFilter();

    if (button == &addButton)
    {
        if (filter != nullptr)
        {
            filter->addEntry ({ MidiFilterType::noteOn, MidiFilterMode::single, 0, 127, 0 });
            // The new entry is the last one: with two entries before, it is index 2.
            selectEntry (filter->getNumEntries() - 1);
            // Has to come before selectRow(), which ignores a row the list box does not know of
            // yet.
            listBox.updateContent();
            updateControls();
            listBox.selectRow (filter->getNumEntries() - 1);
            sendChangeMessage();
        }
    }
    else if (button == &removeButton)
    {
        // Gives -1 if no row is selected; then nothing is removed and the selection stays empty.
        const int row = listBox.getSelectedRow (0);

        if (filter != nullptr && juce::isPositiveAndBelow (row, filter->getNumEntries()))
        {
            // Nothing here may point at the entry once it is handed back.
            selectEntry (-1);
            filter->removeEntry (row);
            sendChangeMessage();
        }

        listBox.updateContent();
        // Removing row 2 selects row 1. Removing row 0 leaves nothing selected, even if other
        // entries remain.
        if (row > 0)
            listBox.selectRow (row - 1);
        else
            listBox.deselectAllRows();
        // Called directly because the selection was cleared before the removal and must be set
        // again even if the list box sees no change of row. This also takes the new removal count.
        selectedRowsChanged (listBox.getSelectedRow (0));
    }
    else if (button == &okButton)
    {
        // The parent is the component that was made modal, so it is the one to end.
        if (auto* parent = getParentComponent())
            parent->exitModalState (1);
    }
    else
    {
        for (int type = 0; type < numTypes; ++type)
        {
            if (button == toggleForType (type))
            {
                auto* entry = getSelectedEntry();
                // A toggle switched off by its radio group can report a click as well, so just the
                // one that is on counts. The comparison with the stored type stops the clicks sent
                // by updateControls().
                if (entry != nullptr && button->getToggleState() && entry->messageType.load() != type)
                {
                    entry->messageType.store (type);
                    sendChangeMessage();
                }
                break;
            }
        }
    }

    updateList();
}

void MidiFilterEditor::comboBoxChanged (juce::ComboBox* comboBox)
{
    auto* entry = getSelectedEntry();
    if (comboBox != &modeCombo || entry == nullptr)
        return;

    // Stores the item's index, the same number updateControls() selects by.
    entry->filterMode.store (modeCombo.getSelectedItemIndex());
    // Shows the controls that belong to the new mode. It sets the combo box without notification,
    // so this method is not entered again.
    updateControls();
    updateList();
    sendChangeMessage();
}

void MidiFilterEditor::sliderValueChanged (juce::Slider* slider)
{
    auto* entry = getSelectedEntry();
    if (entry == nullptr)
        return;

    // The slider works in doubles, while the entry holds whole message numbers.
    const int value = juce::roundToInt (slider->getValue());

    if (slider == &sliderMessageNr)
        entry->msgNumber.store (value);
    else if (slider == &sliderFrom)
        entry->rangeStart.store (value);
    else if (slider == &sliderTo)
        entry->rangeEnd.store (value);
    else
        return;

    // The value is stored by now, so the row text and the owner's listeners both see the new
    // number.
    updateList();
    sendChangeMessage();
}
