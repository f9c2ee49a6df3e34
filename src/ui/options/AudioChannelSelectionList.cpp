/*
 * Shows the channels of one direction and writes edits back to the audio core. The model keeps no
 * copy: names, states and labels are asked for whenever the table needs them, and isInput picks
 * the core's input or output call. A row number is used directly as the channel number throughout.
 * Single switches go to the core one channel at a time, while group switches are gathered into a
 * bit set and sent in one call. Changes made elsewhere come back through the core's broadcast,
 * which refreshes rows and cells.
 */
#include "ui/options/AudioChannelSelectionList.h"
#include "engine/AudioCore.h"
#include "look/EmbeddedImages.h"
#include "ui/look/RowPainters.h"
#include "ui/look/tableEditLabel.h"

namespace
{
constexpr int tickX = 6, tickY = 5;
// The sortable flag is left out: rows must stay in channel order, because their numbers serve as
// channel numbers.
constexpr auto channelColumnFlags = juce::TableHeaderComponent::visible | juce::TableHeaderComponent::resizable
                             | juce::TableHeaderComponent::draggable
                             | juce::TableHeaderComponent::appearsOnColumnMenu;
} // namespace

//==============================================================================
AudioChannelSelectionList::ChannelListModel::ChannelListModel (AudioCore& c, int direction,
                                                               AudioChannelSelectionList& l)
    : core (c), isInput (direction == inputs), list (l)
{
}

// With no open device the list is empty, so the table has no rows.
juce::StringArray AudioChannelSelectionList::ChannelListModel::deviceChannelNames() const
{
    auto* device = core.getOpenDevice();
    if (device == nullptr)
        return {};
    return isInput ? device->getInputChannelNames() : device->getOutputChannelNames();
}

int AudioChannelSelectionList::ChannelListModel::getNumRows()
{
    return deviceChannelNames().size();
}

bool AudioChannelSelectionList::ChannelListModel::isChannelActive (int channel) const
{
    auto* device = core.getOpenDevice();
    return isInput ? AudioCore::isInputChannelActive (device, channel)
                   : AudioCore::isOutputChannelActive (device, channel);
}

juce::String AudioChannelSelectionList::ChannelListModel::getUserLabelText (int channel) const
{
    return isInput ? core.getInputChannelName (channel, false) : core.getOutputChannelName (channel, false);
}

juce::String AudioChannelSelectionList::ChannelListModel::getDeviceLabel (int channel) const
{
    // StringArray gives an empty string for an index out of range, so a row left over from a
    // device with more channels shows no text.
    return deviceChannelNames()[channel];
}

void AudioChannelSelectionList::ChannelListModel::setChannelActive (int channel, bool active)
{
    if (isInput)
        core.setInputChannelActive (channel, active);
    else
        core.setOutputChannelActive (channel, active);
}

void AudioChannelSelectionList::ChannelListModel::setSelectedChannelsActive (bool active)
{
    // One reopen of the device for all of them.
    const auto selected = list.getSelectedRows();
    // The index i counts through the selection, and selected[i] is the row itself: with rows 0 and
    // 2 selected, bits 0 and 2 are set.
    juce::BigInteger channels;
    for (int i = 0; i < selected.size(); ++i)
        channels.setBit (selected[i]);
    core.setChannelsActive (isInput, channels, active);
    list.repaint();
}

void AudioChannelSelectionList::ChannelListModel::paintRowBackground (juce::Graphics& g, int, int width, int height,
                                                                      bool rowIsSelected)
{
    paintTableRowBackground (g, width, height, rowIsSelected);
}

// The user label column is not painted here, since a label component covers its cells.
void AudioChannelSelectionList::ChannelListModel::paintCell (juce::Graphics& g, int row, int columnId, int width,
                                                             int height, bool rowIsSelected)
{
    if (columnId == useColumn)
    {
        if (isChannelActive (row))
            g.drawImageAt (EmbeddedImages::TickImage.getImage(), tickX, tickY);
    }
    else if (columnId == deviceLabelColumn)
    {
        setTableCellTextStyle (g, rowIsSelected);
        g.drawText (getDeviceLabel (row), 0, 0, width, height, juce::Justification::centredLeft, true);
    }
}

// The table hands over the cell's old component, and this method must either return it or delete
// it. Returning null leaves the cell to paintCell().
juce::Component* AudioChannelSelectionList::ChannelListModel::refreshComponentForCell (
    int row, int columnId, bool isRowSelected, juce::Component* existingComponentToUpdate)
{
    if (columnId != userLabelColumn)
    {
        delete existingComponentToUpdate;
        return nullptr;
    }

    // The cast gives null both for a new cell and for a component of another type; deleting null
    // is harmless, so one branch covers both.
    auto* label = dynamic_cast<tableEditLabel*> (existingComponentToUpdate);
    if (label == nullptr)
    {
        delete existingComponentToUpdate;
        label = new tableEditLabel();
        label->setEditable (false, true, false);
        // Registered once at creation; doing it on each refresh is not needed, as the label is
        // reused.
        label->addListener (this);
    }

    // The table reuses labels for other rows as it scrolls, so position, text and colour are all
    // set anew each time.
    label->setRowAndColumn (row, columnId);
    // A notification would call labelTextChanged() and store the displayed name as a user label.
    label->setText (getUserLabelText (row), juce::dontSendNotification);
    label->setColour (juce::Label::textColourId, isRowSelected ? juce::Colours::black : juce::Colours::white);
    return label;
}

// The clicked row decides the new state for the whole selection. If rows 1 to 3 are selected and
// channel 2 is active, a click on row 2 switches all three off, whatever 1 and 3 were.
void AudioChannelSelectionList::ChannelListModel::cellClicked (int row, int columnId, const juce::MouseEvent&)
{
    if (columnId != useColumn)
        return;

    if (list.isRowSelected (row))
        setSelectedChannelsActive (! isChannelActive (row));
    else
        setChannelActive (row, ! isChannelActive (row));

    // Needed for the single switch, which does not repaint by itself.
    list.repaintRow (row);
}

void AudioChannelSelectionList::ChannelListModel::labelTextChanged (juce::Label* label)
{
    auto* cell = dynamic_cast<tableEditLabel*> (label);
    if (cell == nullptr)
        return;

    // The row stored by refreshComponentForCell() tells which channel was edited.
    core.setUserLabel (isInput, cell->getRow(), cell->getText());

    // An emptied label shows the device's name again.
    cell->setText (getUserLabelText (cell->getRow()), juce::dontSendNotification);
}

//==============================================================================
AudioChannelSelectionList::AudioChannelSelectionList (AudioCore& c, int direction) : core (c)
{
    model = std::make_unique<ChannelListModel> (core, direction, *this);
    setModel (model.get());
    setMultipleSelectionEnabled (true);

    auto& header = getHeader();
    // The numbers are width, smallest width and largest width; -1 sets no upper limit.
    header.addColumn (TRANS ("Use"), useColumn, 32, 32, -1, channelColumnFlags);
    header.addColumn (TRANS ("User Label"), userLabelColumn, 220, 50, -1, channelColumnFlags);
    header.addColumn (TRANS ("Device Label"), deviceLabelColumn, 220, 50, -1, channelColumnFlags);
    // Turns off the header's menu, so columns cannot be hidden from it.
    header.setPopupMenuActive (false);

    core.addChangeListener (this);
    updateContent();
}

// The model is a member and dies before the table base class, which holds a plain pointer to it,
// so that pointer is cleared first.
AudioChannelSelectionList::~AudioChannelSelectionList()
{
    core.removeChangeListener (this);
    setModel (nullptr);
}

// The device may have another number of channels by now, so the rows are counted again before the
// repaint.
void AudioChannelSelectionList::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateContent();
    repaint();
}

void AudioChannelSelectionList::enableAllChannels()
{
    // One reopen of the device for all of them.
    juce::BigInteger channels;
    // With 8 rows this sets bits 0 to 7; with no device it sets none.
    channels.setRange (0, model->getNumRows(), true);
    core.setChannelsActive (model->isInputList(), channels, true);
    repaint();
}
