#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/** The lower panel of the chain settings dialog when it adds chains: how
    many chains to add, whether they join a time-align group (and which),
    and which hardware channels feed the first new chain and receive its
    output.  The dialog reads the controls and the chosen pairs directly
    when the user confirms; the panel itself changes nothing in the model.

    The two "Not Selected" labels open a menu of the hardware channels
    (through the prompt service); without a data module, or without its
    audio core, clicks on them do nothing.  Message thread only. */
class MultipleChainsSelector : public juce::Component,
                               public juce::Slider::Listener,
                               public juce::Button::Listener
{
public:
    /** A graph node and one of its channels; node 0 is none. */
    struct Source
    {
        int nodeId = 0;
        int channel = -1;
    };

    explicit MultipleChainsSelector (DataModule* dataModule);
    ~MultipleChainsSelector() override;

    void sliderValueChanged (juce::Slider*) override {}
    void buttonClicked (juce::Button*) override {}

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

    /** The hardware input (isInput) or output picker: shows the menu and
        takes the choice.  "Not Connected" gives (0, 0) and "Not Selected". */
    void pickHardwareChannel (bool isInput);

    /** Sets the chosen pair and the text its label shows. */
    void setSelection (bool isInput, Source source, const juce::String& text);

    Source getInputSource() const noexcept { return inputSource; }
    Source getOutputDestination() const noexcept { return outputDestination; }

    // The panel's controls, in the order they are laid out.
    juce::Label labelNumber;
    juce::Slider chainCountSlider;
    juce::ToggleButton buttonTimeAlign;
    juce::Slider groupIdSlider;
    juce::Label labelPatch, labelFirstInput, labelFirstOutput;
    juce::Label labelInput, labelOutput;

private:
    DataModule* dataModule = nullptr;
    Source inputSource, outputDestination;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MultipleChainsSelector)
};
