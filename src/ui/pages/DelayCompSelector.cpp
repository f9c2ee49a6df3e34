/*
 * Builds the small call-out panel that edits a chain's output delay: off, aligned with a group, or
 * a manual time. The controls are filled from the chain once, in the constructor; after that data
 * flows one way, from a click or slider change straight into the chain. The chain is held weakly
 * and may be deleted while the panel is open, so the timer and the control callbacks go through
 * chainOrClose, which closes the panel when the chain is gone.
 */
#include "ui/pages/DelayCompSelector.h"
#include "engine/chains/ProcessorChain.h"

namespace
{
constexpr int panelWidth = 155, panelHeight = 175;
constexpr int delaySliderTextWidth = 50, delaySliderTextHeight = 20;
constexpr int delayModeRadioGroup = 1;
/** How often an open panel looks whether its chain is still there. */
constexpr int chainCheckIntervalMs = 100;

void setUpDelayModeToggle (juce::ToggleButton& button, const juce::String& name, const juce::String& text,
                  const juce::String& tooltip)
{
    button.setName (name);
    button.setComponentID (name);
    button.setButtonText (text);
    button.setTooltip (tooltip);
    // Buttons with the same group id and parent switch each other off, which keeps a single delay
    // mode lit.
    button.setRadioGroupId (delayModeRadioGroup, juce::dontSendNotification);
}

void setUpDelaySlider (juce::Slider& slider, const juce::String& name, const juce::String& tooltip, double max,
                  double step)
{
    slider.setName (name);
    slider.setComponentID (name);
    slider.setTooltip (tooltip);
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, delaySliderTextWidth, delaySliderTextHeight);
    // Values snap to the step: whole group numbers up to 100, and delays up to 1000 ms in steps of
    // 0.1.
    slider.setRange (0.0, max, step);
}
} // namespace

DelayCompSelector::DelayCompSelector (ProcessorChain* chainToEdit) : chain (chainToEdit)
{
    labelabel.setName ("labelabel");
    labelabel.setComponentID ("labelabel");
    labelabel.setText (TRANS ("Output Delay:"), juce::dontSendNotification);
    labelabel.setFont (juce::Font (16.0f));
    labelabel.setJustificationType (juce::Justification::centredLeft);
    labelabel.setEditable (false, false, false);

    setUpDelayModeToggle (buttonNoDelay, "buttonNoDelay", TRANS ("No Delay"), TRANS ("Turn off the output delay"));
    setUpDelayModeToggle (buttonTimeAlign, "buttonTimeAlign", TRANS ("Time Align Group"),
                 TRANS ("Time align this chain to other chains with the same group number"));
    setUpDelaySlider (groupIdSlider, "groupIdSlider",
                 TRANS ("Set the group number that you would like to time align to. All chains with the same group "
                        "number will be aligned to be in time with the one with the longest latency"),
                 100.0, 1.0);
    setUpDelayModeToggle (buttonManualDelay, "buttonManualDelay", TRANS ("Manual Delay (ms)"),
                 TRANS ("Select to use a custom delay time in milliseconds"));
    setUpDelaySlider (manualDelaySlider, "manualDelaySlider", TRANS ("Set a custom delay in milliseconds"), 1000.0, 0.1);

    buttonRefresh.setName ("buttonRefresh");
    buttonRefresh.setComponentID ("buttonRefresh");
    buttonRefresh.setButtonText (TRANS ("Refresh Plugin Delay"));
    buttonRefresh.setTooltip (TRANS ("If the plugins change their delay without telling Velarion, You can manually "
                                     "ask for the new delay settings with this button"));

    // The controls take the chain's values without notification and before the listeners are
    // added, so opening the panel writes nothing to the chain.
    if (auto* c = chain.get())
    {
        // A mode other than 1 or 2 shows as No Delay.
        const int mode = c->getDelayMode();
        (mode == 1 ? buttonTimeAlign : mode == 2 ? buttonManualDelay : buttonNoDelay)
            .setToggleState (true, juce::dontSendNotification);
        groupIdSlider.setValue (c->getTimeAlignGroup(), juce::dontSendNotification);
        // The range must be set by now, since setValue clamps to it: a stored 1500 ms would show
        // as 1000, with the chain itself unchanged until the slider is used.
        manualDelaySlider.setValue (c->getManualDelayMs(), juce::dontSendNotification);
    }

    for (auto* child : std::initializer_list<juce::Component*> { &labelabel, &buttonNoDelay, &buttonTimeAlign,
                                                                 &groupIdSlider, &buttonManualDelay,
                                                                 &manualDelaySlider, &buttonRefresh })
        addAndMakeVisible (child);

    for (auto* button : { (juce::Button*) &buttonNoDelay, (juce::Button*) &buttonTimeAlign,
                          (juce::Button*) &buttonManualDelay, (juce::Button*) &buttonRefresh })
        button->addListener (this);
    groupIdSlider.addListener (this);
    manualDelaySlider.addListener (this);

    setSize (panelWidth, panelHeight);
    // Without the timer, a panel nobody touches would stay open after its chain is deleted.
    startTimer (chainCheckIntervalMs);
}

DelayCompSelector::~DelayCompSelector()
{
    stopTimer();
    for (auto* button : { (juce::Button*) &buttonNoDelay, (juce::Button*) &buttonTimeAlign,
                          (juce::Button*) &buttonManualDelay, (juce::Button*) &buttonRefresh })
        button->removeListener (this);
    groupIdSlider.removeListener (this);
    manualDelaySlider.removeListener (this);
}

// Returns null without a chain. The call-out box owns the panel, so the returned pointer must not
// be deleted, nor used once the box has closed.
DelayCompSelector* DelayCompSelector::showFor (ProcessorChain* chainToEdit, juce::Component& pointAt)
{
    if (chainToEdit == nullptr)
        return nullptr;

    auto panel = std::make_unique<DelayCompSelector> (chainToEdit);
    auto* shown = panel.get();
    // With no parent component the box sits on the desktop, hence the screen coordinates.
    juce::CallOutBox::launchAsynchronously (std::move (panel), pointAt.getScreenBounds(), nullptr);
    return shown;
}

ProcessorChain* DelayCompSelector::getChain() const
{
    return chain.get();
}

// Gives the live chain, or starts closing the panel and gives null. dismiss works asynchronously,
// so this object still exists when the call returns, and callers just have to leave without
// touching a chain.
ProcessorChain* DelayCompSelector::chainOrClose()
{
    if (auto* c = chain.get())
        return c;

    stopTimer();
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
    return nullptr;
}

void DelayCompSelector::timerCallback()
{
    chainOrClose();
}

//==============================================================================
void DelayCompSelector::sliderValueChanged (juce::Slider* slider)
{
    // The chain may have gone since the last timer tick, so an edit checks again.
    auto* c = chainOrClose();
    if (c == nullptr)
        return;

    // Stored whatever the mode: the value takes effect once its mode is chosen.
    if (slider == &groupIdSlider)
        c->setTimeAlignGroup (juce::roundToInt (groupIdSlider.getValue()));
    else if (slider == &manualDelaySlider)
        c->setManualDelayMs ((float) manualDelaySlider.getValue());
}

// The modes are written as 0, 1 and 2, the numbers the constructor maps back to buttons. Refresh
// leaves the mode alone and calls the chain's updateLatency.
void DelayCompSelector::buttonClicked (juce::Button* button)
{
    auto* c = chainOrClose();
    if (c == nullptr)
        return;

    if (button == &buttonNoDelay)
        c->setDelayMode (0);
    else if (button == &buttonTimeAlign)
        c->setDelayMode (1);
    else if (button == &buttonManualDelay)
        c->setDelayMode (2);
    else if (button == &buttonRefresh)
        c->updateLatency();
}

void DelayCompSelector::resized()
{
    // Each slider sits 24 pixels in, under the mode button it belongs to. The last control ends at
    // 149 + 23 = 172, inside the panel height of 175.
    const int w = getWidth();
    labelabel.setBounds (0, 0, w, 24);
    buttonNoDelay.setBounds (0, 22, 150, 24);
    buttonTimeAlign.setBounds (0, 46, 152, 24);
    groupIdSlider.setBounds (24, 70, 104, 24);
    buttonManualDelay.setBounds (0, 94, 150, 24);
    manualDelaySlider.setBounds (24, 118, 104, 24);
    buttonRefresh.setBounds (0, 149, 150, 23);
}
