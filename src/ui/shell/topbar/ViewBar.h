#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;

/** The 30-pixel bar at the top of the main window: status, the selected
    plug-in and the view-mode buttons.  The root component registers it as a
    change listener of the plug-in selection.  For now it paints its
    background and repaints on each selection change.  Message thread
    only. */
class ViewBar : public juce::Component,
                public juce::ChangeListener
{
public:
    explicit ViewBar (DataModule& dataModule);
    ~ViewBar() override;

    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

private:
    DataModule& dataModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewBar)
};
