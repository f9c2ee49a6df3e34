#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The "Processor:" selector of the cue editors that act on one processor.
    The framework's combo box tells its listeners only when the chosen item
    changes; this one also tells them when the user picks the chosen item
    again from its pop-up menu, so that choosing the same processor again
    copies its present settings again.  Message thread only. */
class ProcessorComboBox : public juce::ComboBox
{
public:
    using juce::ComboBox::ComboBox;

    void showPopup() override;
};
