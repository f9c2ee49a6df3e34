#pragma once

#include "engine/chains/ChainSettingsData.h"
#include "ui/look/OkCancelButtons.h"
#include "ui/pages/MultipleChainsSelector.h"
#include <juce_gui_extra/juce_gui_extra.h>

class DataModule;

/** The content of the "Chain Settings" dialog: edits one ChainSettingsData
    record that the caller owns.  Every control writes into the record at
    once (name, colour, main bus, side-chain bus); OK adds what the
    multi-chain panel holds (number of chains, time-align group, the
    hardware patch of the first chain) when the panel is shown.  The
    dialog never touches the model: the caller acts on the record once the
    modal loop has returned 1, and discards it otherwise.

    Main buses take 1 to 8 channels ("Mono" .. "8 Ch", item id = channel
    count); a bus the combo box cannot show is kept until the user picks
    an item.  The aux output slider is hidden, so the aux bus only comes
    from the record.  Message thread only. */
class ChainSettingsComp : public juce::Component,
                          public juce::ChangeListener,
                          public juce::TextEditor::Listener,
                          public juce::ComboBox::Listener,
                          public juce::Button::Listener,
                          public juce::Slider::Listener
{
public:
    /** dataModule is used for the hardware pickers of the multi-chain panel
        (null: they do nothing); the panel shows only with showMultipleChains. */
    ChainSettingsComp (ChainSettingsData& record, DataModule* dataModule, bool showMultipleChains);
    ~ChainSettingsComp() override;

    void comboBoxChanged (juce::ComboBox* combo) override;
    void buttonClicked (juce::Button*) override {}
    void sliderValueChanged (juce::Slider* slider) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void textEditorTextChanged (juce::TextEditor& editor) override;

    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Opens the colour picker in a call-out box at the colour swatch. */
    void showColourPicker();

    /** The record being edited (the caller's). */
    const ChainSettingsData& getRecord() const noexcept { return record; }

    /** The open colour picker, if any. */
    juce::ColourSelector* getColourPicker() const noexcept { return colourPicker.getComponent(); }

    // The dialog's controls, in the order they are laid out.
    juce::Label labelName;
    juce::TextEditor nameEditor;
    juce::Label labelColor;
    juce::Component colorArea;
    juce::Label labelCfg, lblMainBus, lblInputs, lblOutputs;
    juce::ComboBox comboMainInput;
    juce::ToggleButton mainBusLink;
    juce::ComboBox comboMainOutput;
    juce::Label lblSideChain;
    juce::Slider sideChainSlider;
    juce::Label lblAuxOuts;
    juce::Slider auxSlider;
    MultipleChainsSelector multiChainSelector;
    OkCancelButtons okCancelButtons;

private:
    /** Writes element 0 (main) or 1 (side chain, aux) of a working bus
        array and copies both arrays into the record. */
    void setMainBus (juce::Array<juce::AudioChannelSet>& buses, int numChannels);
    void setSecondBus (juce::Array<juce::AudioChannelSet>& buses, int numChannels);
    void copyBusesToRecord();
    /** What OK adds from the multi-chain panel. */
    void takeMultipleChainsChoices();

    ChainSettingsData& record;
    juce::Array<juce::AudioChannelSet> inputBuses, outputBuses;
    juce::Path backgroundShape;
    juce::Component::SafePointer<juce::ColourSelector> colourPicker;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainSettingsComp)
};
