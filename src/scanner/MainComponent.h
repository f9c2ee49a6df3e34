#pragma once

#include "scanner/ScanMaster.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** Tamblin's progress window content: the scan's progress bar, the name of
    the plug-in about to be tested and a "Cancel" button. */
class MainComponent : public juce::Component, public juce::ChangeListener, public juce::Button::Listener
{
public:
    /** Creates the scan master for the format, which for VST and VST3 asks
        for the folders (modally) before this returns; a resumed scan does
        not ask again (see ScanMaster). */
    explicit MainComponent (int formatIndex, const juce::StringArray& listedFiles = {}, bool resumed = false);
    ~MainComponent() override;

    ScanMaster& getScanMaster() { return *scanMaster; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void buttonClicked (juce::Button* button) override;

private:
    std::unique_ptr<juce::LookAndFeel> lookAndFeel;
    double progress = 0.0;
    std::unique_ptr<ScanMaster> scanMaster;
    std::unique_ptr<juce::ProgressBar> progressBar;
    std::unique_ptr<juce::Label> titleLabel, statusLabel;
    std::unique_ptr<juce::TextButton> cancelButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
