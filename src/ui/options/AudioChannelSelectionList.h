#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class AudioCore;

/** The table of one direction's channels (inputs or outputs) of the open
    device on the "Audio Inputs & Outputs" page: one row per device channel,
    active or not, with columns "Use" (a tick on active channels, a click
    switches), "User Label" (edited by double click) and "Device Label".

    The list owns no channel data: it asks the audio core, writes every edit
    into it at once and refreshes on the core's change broadcasts.  Message
    thread only. */
class AudioChannelSelectionList : public juce::TableListBox,
                                  public juce::ChangeListener
{
public:
    enum Direction
    {
        inputs = 0,
        outputs = 1
    };

    enum ColumnIds
    {
        useColumn = 1,
        userLabelColumn = 2,
        deviceLabelColumn = 3
    };

    class ChannelListModel : public juce::TableListBoxModel,
                             public juce::Label::Listener
    {
    public:
        ChannelListModel (AudioCore& core, int direction, AudioChannelSelectionList& list);

        /** Switches every selected row's channel on or off, then repaints. */
        void setSelectedChannelsActive (bool active);

        /** Switches one device channel (the audio core may refuse). */
        void setChannelActive (int channel, bool active);
        bool isChannelActive (int channel) const;
        bool isInputList() const noexcept { return isInput; }
        /** The "User Label" cell's text: the label, else the device's name. */
        juce::String getUserLabelText (int channel) const;
        juce::String getDeviceLabel (int channel) const;

        int getNumRows() override;
        void paintRowBackground (juce::Graphics&, int row, int width, int height, bool rowIsSelected) override;
        void paintCell (juce::Graphics&, int row, int columnId, int width, int height, bool rowIsSelected) override;
        juce::Component* refreshComponentForCell (int row, int columnId, bool isRowSelected,
                                                  juce::Component* existingComponentToUpdate) override;
        void cellClicked (int row, int columnId, const juce::MouseEvent&) override;
        void labelTextChanged (juce::Label*) override;

    private:
        juce::StringArray deviceChannelNames() const;

        AudioCore& core;
        const bool isInput;
        AudioChannelSelectionList& list;
    };

    AudioChannelSelectionList (AudioCore& core, int direction);
    ~AudioChannelSelectionList() override;

    /** Switches every channel of the device on, one after the other. */
    void enableAllChannels();

    ChannelListModel& getChannelModel() noexcept { return *model; }

    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    AudioCore& core;
    std::unique_ptr<ChannelListModel> model;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioChannelSelectionList)
};
