#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class FlatButton;

/** The four view-mode buttons at the right of the top bar, from the left
    "Wire", "Audio Patch", "Cue List" and "Chains", each bound to its
    application command: a click invokes the command, and the command
    manager keeps each button's enabled and toggle state (the current view
    mode's button in the on colour) and its tooltip.  Message thread
    only. */
class ViewModeBar : public juce::Component
{
public:
    static constexpr int buttonWidth = 80;

    ViewModeBar();
    ~ViewModeBar() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

private:
    std::unique_ptr<FlatButton> chainModeButton;
    std::unique_ptr<FlatButton> cueListModeButton;
    std::unique_ptr<FlatButton> patchGridModeButton;
    std::unique_ptr<FlatButton> wireViewModeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewModeBar)
};
