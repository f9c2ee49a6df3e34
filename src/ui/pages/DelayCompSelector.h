#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ProcessorChain;

/** The pop-up panel for a chain's output delay: no delay, alignment with
    the chain's time-align group, or a manual delay in milliseconds.  Every
    control acts on the chain at once; there is no OK or Cancel and no state
    of its own.  The panel shows the chain's values as they were when it was
    opened (it does not follow later changes).

    The chain is held weakly: once it is gone, input is ignored and the
    call-out box that holds the panel is dismissed.  Message thread only. */
class DelayCompSelector : public juce::Component,
                          public juce::Slider::Listener,
                          public juce::Button::Listener,
                          private juce::Timer
{
public:
    explicit DelayCompSelector (ProcessorChain* chain);
    ~DelayCompSelector() override;

    /** Opens a new panel for the chain in a call-out box pointing at the
        control (the chain header's delay button); the box owns the panel.
        Returns the panel (null without a chain or control). */
    static DelayCompSelector* showFor (ProcessorChain* chain, juce::Component& pointAt);

    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    ProcessorChain* getChain() const;

    // The panel's controls, in the order they are laid out.
    juce::Label labelabel;
    juce::ToggleButton buttonNoDelay, buttonTimeAlign;
    juce::Slider groupIdSlider;
    juce::ToggleButton buttonManualDelay;
    juce::Slider manualDelaySlider;
    juce::TextButton buttonRefresh;

private:
    void timerCallback() override;
    /** The chain, or null after closing the panel's box when it is gone. */
    ProcessorChain* chainOrClose();

    juce::WeakReference<ProcessorChain> chain;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DelayCompSelector)
};
