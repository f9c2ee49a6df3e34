#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class StatusBar;

/** The graph of the status bar's DSP load history, shown in a call-out
    box: the last 600 values, oldest at the left and newest at the right,
    over a band at half load and a band at the warning level.  It repaints
    every 2000 ms, reading the status bar's ring each time; when the status
    bar is gone it draws the bands only.  Message thread only. */
class DSPlogComp : public juce::Component,
                   public juce::Timer
{
public:
    explicit DSPlogComp (StatusBar& statusBar);
    ~DSPlogComp() override;

    /** The load path in the component's coordinates (empty without the
        status bar). */
    juce::Path createLoadPath() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback() override { repaint(); }

private:
    juce::Component::SafePointer<StatusBar> statusBar;
    std::unique_ptr<juce::Label> titleLabel;
    juce::Path halfLoadBand;
    juce::Path warningBand;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DSPlogComp)
};
