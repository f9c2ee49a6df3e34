#pragma once

#include "engine/processors/vrProcessorListener.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class DataModule;
class StatusBar;
class ViewModeBar;
class VrProcessorBase;

/** The 30-pixel bar at the top of the main window: at the left the name of
    the selected plug-in or chain, in the middle the status bar, at the
    right the four view-mode buttons.

    It follows the plug-in selection (the root component registers it with
    pluginSelection): a selected plug-in's name can be edited in the label
    with a single click, and a new name typed there is given to the plug-in;
    the bar listens to that plug-in, so a name given elsewhere shows at once.
    A chain's name is shown but not editable; with nothing selected the
    label reads "No selection".  The plug-in is held weakly, so one deleted
    while selected is never touched.  Message thread only. */
class ViewBar : public juce::Component,
                public juce::ChangeListener,
                public vrProcessorListener,
                public juce::Label::Listener
{
public:
    static constexpr int labelWidth = 220;
    static constexpr int viewModeBarWidth = 319;
    static constexpr int minimumStatusBarWidth = 400;

    explicit ViewBar (DataModule& dataModule);
    ~ViewBar() override;

    StatusBar& getStatusBar() noexcept { return *statusBar; }

    //==========================================================================
    void paint (juce::Graphics& g) override;
    void resized() override;
    void labelTextChanged (juce::Label* label) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void processorChanged (VrProcessorBase* processor) override;

private:
    void watch (VrProcessorBase* processor);

    juce::WeakReference<VrProcessorBase> selectedPlugin;
    std::unique_ptr<StatusBar> statusBar;
    std::unique_ptr<juce::Label> labelSelected;
    std::unique_ptr<ViewModeBar> viewModeBar;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewBar)
};
