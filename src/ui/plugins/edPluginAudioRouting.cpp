/*
 * Edits a processor's input and output gain with two knobs and shows its audio routing in a
 * scrolling patch view. Values travel both ways: updateContent and processorChanged copy the
 * processor's gains to the knobs, and sliderValueChanged writes knob changes to the processor and
 * the dB labels. Text typed into a label goes through its knob, so there is a single path to the
 * processor. Comparing values before each write, in both directions, keeps a change from circling.
 */
#include "ui/plugins/edPluginAudioRouting.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "look/ColourPalette.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/commands/CommandManager.h"

namespace
{
constexpr int panelWidth = 233;
constexpr int panelHeight = 184;
constexpr int viewportTop = 48;
constexpr int inputGainParameterId = 0x3004;
constexpr int outputGainParameterId = 0x3005;
constexpr double maximumGain = 4.0;
constexpr float feedbackScale = 0.25f; // gain 0..4 onto a controller's 0..1
// Typed levels at or below this count as silence, a gain of exactly 0.
constexpr double silenceDb = -100.0;

void setUpKnob (juce::Slider& knob, juce::Colour fill)
{
    knob.setSliderStyle (juce::Slider::RotaryVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    knob.setRange (0.0, maximumGain, 0.0);
    // Puts unity gain at the middle of the knob's travel, so 0 to 1 fills the first half and 1 to
    // 4 the second. The skew is worked out from the range, so setRange has to come first.
    knob.setSkewFactorFromMidPoint (1.0);
    knob.setColour (juce::Slider::rotarySliderFillColourId, fill);
}

void setUpLabel (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (15.0f, juce::Font::plain).withTypefaceStyle ("Regular"));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    // The text editor colours set on a label are used by the editor it opens while its text is
    // being changed.
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
}
} // namespace

edPluginAudioRouting::edPluginAudioRouting (PluginWindowManager* manager, DataModule* module)
    : PluginEditorBase (*manager, module), audioPatch (module)
{
    setUpKnob (inputGainSlider, colourInputBlue);
    setUpKnob (outputGainSlider, colourOutputOrange);
    inputGainSlider.addListener (this);
    outputGainSlider.addListener (this);
    addAndMakeVisible (inputGainSlider);
    addAndMakeVisible (outputGainSlider);

    setUpLabel (labelInputGain, TRANS ("Input Gain"));
    setUpLabel (labelOutputGain, TRANS ("Output Gain"));
    for (auto* name : { &labelInputGain, &labelOutputGain })
    {
        name->setEditable (false, false, false);
        name->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
        addAndMakeVisible (name);
    }

    setUpLabel (labelInputGainValue, TRANS ("0.0 db"));
    setUpLabel (labelOutputGainValue, TRANS ("0.0 db"));
    labelInputGainValue.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffe8e8e8));
    labelInputGainValue.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x4011a8ee));
    labelOutputGainValue.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0xffe4e4e4));
    labelOutputGainValue.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x4011c2ee));
    for (auto* value : { &labelInputGainValue, &labelOutputGainValue })
    {
        // Editing starts on a double click, and losing the focus keeps the typed text instead of
        // discarding it.
        value->setEditable (false, true, false);
        value->addListener (this);
        addAndMakeVisible (value);
    }

    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (15);
    // The patch is a member, so the viewport is told not to delete it.
    viewport.setViewedComponent (&audioPatch, false);
    addAndMakeVisible (viewport);

    addKeyListener (CommandManager::get().getKeyMappings());
    acceptsAnyProcessor = true;
    setSize (panelWidth, panelHeight);
    showEmpty();
}

edPluginAudioRouting::~edPluginAudioRouting()
{
    // The editor and its patch view let go of the processor here, while the members they use still
    // exist.
    detachProcessor();
    audioPatch.setProcessor (nullptr, nullptr);
}

//==============================================================================
juce::String edPluginAudioRouting::gainText (double gain)
{
    // Gain 1 gives "0.00dB", 2 gives "6.02dB" and 4 gives "12.04dB". Zero has no logarithm and is
    // written as "-oo".
    return (gain > 0.0 ? juce::String (20.0 * std::log10 (gain), 2) : juce::String ("-oo")) + "dB";
}

double edPluginAudioRouting::gainFromText (const juce::String& text)
{
    // Reads the leading number and ignores a unit after it: "-6dB" gives 10 to the power of -0.3,
    // about 0.501.
    const double db = text.getDoubleValue();
    return db > silenceDb ? std::pow (10.0, db * 0.05) : 0.0;
}

//==============================================================================
void edPluginAudioRouting::setKnobsFromProcessor()
{
    // A knob being dragged leads; a knob already at the gain is left
    // alone, so that no stale value comes back to the processor.
    const std::pair<juce::Slider*, float> knobs[] = { { &inputGainSlider, processor->getInputGain() },
                                                      { &outputGainSlider, processor->getOutputGain() } };
    // The knob holds a double and the processor a float; without the cast, a gain that had been
    // rounded to float would seem different each time. The notification makes sliderValueChanged
    // update the dB label.
    for (const auto& [knob, gain] : knobs)
        if (! knob->isMouseButtonDown() && (float) knob->getValue() != gain)
            knob->setValue (gain, juce::sendNotificationAsync);
}

void edPluginAudioRouting::updateContent()
{
    // Undoes the disabling done by showEmpty.
    setEnabled (true);
    if (processor == nullptr)
        return;

    setKnobsFromProcessor();

    // For a plug-in inside a chain the patch shows the owning chain's routing, while the knobs
    // still act on the processor itself.
    VrProcessorBase* routed = processor;
    if (plugin != nullptr && plugin->isInsideChain() && plugin->getOwnerChain() != nullptr)
        routed = plugin->getOwnerChain();

    audioPatch.setProcessor (routed, nullptr);

    // The routed processor decides here, so inside a chain it is the chain's inputs and outputs
    // that show or hide the knobs.
    const bool inputs = routed->hasRoutableAudioInputs();
    const bool outputs = routed->hasRoutableAudioOutputs();
    for (auto* c : std::initializer_list<juce::Component*> { &inputGainSlider, &labelInputGain, &labelInputGainValue })
        c->setVisible (inputs);
    for (auto* c : std::initializer_list<juce::Component*> { &outputGainSlider, &labelOutputGain, &labelOutputGainValue })
        c->setVisible (outputs);

    inputGainSlider.setDoubleClickReturnValue (true, 1.0);
    outputGainSlider.setDoubleClickReturnValue (true, 1.0);
    resized();
}

void edPluginAudioRouting::showEmpty()
{
    // The callbacks come later and, with no processor attached, only rewrite the labels. After
    // construction the knobs go from 0 to 1 this way, which replaces the initial "0.0 db" with
    // "0.00dB".
    inputGainSlider.setValue (1.0, juce::sendNotificationAsync);
    outputGainSlider.setValue (1.0, juce::sendNotificationAsync);
    audioPatch.setProcessor (nullptr, nullptr);
    setEnabled (false);
}

void edPluginAudioRouting::processorChanged (VrProcessorBase*)
{
    // Only the gains are read again; the routing view and the visibility of the knobs wait for
    // updateContent.
    if (processor != nullptr)
        setKnobsFromProcessor();
}

void edPluginAudioRouting::resized()
{
    inputGainSlider.setBounds (8, 8, 32, 32);
    outputGainSlider.setBounds (104, 8, 32, 32);
    labelInputGain.setBounds (40, 6, 70, 15);
    labelOutputGain.setBounds (136, 6, 70, 15);
    labelInputGainValue.setBounds (40, 20, 70, 17);
    labelOutputGainValue.setBounds (136, 20, 70, 17);
    viewport.setBounds (0, viewportTop, getWidth(), getHeight() - viewportTop);
    // Only the width follows the viewport. The position is kept because it holds the scroll
    // offset, and the height is the patch's own.
    audioPatch.setBounds (audioPatch.getX(), audioPatch.getY(), viewport.getWidth(), audioPatch.getHeight());
}

void edPluginAudioRouting::sliderValueChanged (juce::Slider* slider)
{
    const bool input = slider == &inputGainSlider;
    const auto value = (float) slider->getValue();

    if (processor != nullptr)
    {
        const float current = input ? processor->getInputGain() : processor->getOutputGain();
        // A knob that was just set from the processor arrives here with an equal value and stops,
        // so nothing is sent back.
        if (value != current)
        {
            if (input)
                processor->setInputGain (value, false);
            else
                processor->setOutputGain (value, false);
            processor->notifyProcessorChanged();
            // Gain 1 is reported as 0.25 and gain 4 as 1.
            processor->parameterValueChanged (input ? inputGainParameterId : outputGainParameterId, nullptr,
                                              value * feedbackScale);
        }
    }

    (input ? labelInputGainValue : labelOutputGainValue)
        .setText (gainText (slider->getValue()), juce::dontSendNotification);
}

void edPluginAudioRouting::labelTextChanged (juce::Label* label)
{
    auto& knob = label == &labelInputGainValue ? inputGainSlider : outputGainSlider;
    // The synchronous notification means the processor has the new gain before the label is
    // rewritten. Typing "20" asks for gain 10, the knob stops at 4, and the label then reads
    // "12.04dB".
    knob.setValue (gainFromText (label->getText()), juce::sendNotificationSync);
    // The knob may keep its value (already there, or clamped to the same
    // end): the label shows the knob's gain in any case.
    label->setText (gainText (knob.getValue()), juce::dontSendNotification);
}
