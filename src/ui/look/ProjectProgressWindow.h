#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The wait box shown over the main window while a project is loaded or
    closed: a status text over an endless progress bar and three coloured
    dots on a dark grey ground.  Built once and shown and hidden again.
    Message thread only. */
class ProjectProgressWindow : public juce::Component
{
public:
    ProjectProgressWindow();

    /** Puts the box on top of parent, 300 x 120 in its centre, with the
        status text, and gives it the keyboard focus. */
    void showOver (juce::Component& parent, const juce::String& statusText);

    double progress = -1.0; // below 0: endless activity
    juce::ProgressBar progressBar { progress };
    juce::Label statusLabel;

    void paint (juce::Graphics& g) override;
    void resized() override;
    /** The bar's animation timer runs only while the box is shown. */
    void visibilityChanged() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProjectProgressWindow)
};
