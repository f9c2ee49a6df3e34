#pragma once

#include "ui/shell/topbar/DeviceLoadSource.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <array>
#include <memory>

class AudioCore;
class ControllerMapBarComp;
class DataModule;
class VrProject;

/** The middle of the top bar, one row 30 pixels high: the open project's
    name (a right-click or command-click opens the project menu with the
    recent projects), the DSP load with the device's buffer size and sample
    rate, the controller map box, the last fired cue above the next cue, and
    the project tempo (double-click to type a new one).

    The load.  Every 2000 ms the device's load is read and shown as text
    and as a bar, and written into a ring of the last 600 values (20
    minutes), which a click on the load display shows as a graph in a
    call-out box (DSPlogComp).  The bar turns to the warning colour when the
    load goes above 0.9 and back only when it falls below 0.75; between the
    two it keeps its colour.  With the setting "ShowDSPoverruns" (read once
    here), a new overrun of the device counts as a full load of 1.0 for the
    text, the bar and the ring, and turns the warning on.  A device that is
    restarted counts its overruns from 0 again: a count lower than the last
    one seen becomes the new baseline, so the next overrun is shown at once.

    It follows by change messages the project (its name), the audio core
    (buffer size and rate, shown at the next tick), the graph player (tempo)
    and the cue list manager's notifier (the cues).  The figures come from
    the audio core, or from the source a test gives; without either the
    load is not measured.  Message thread only. */
class StatusBar : public juce::Component,
                  public juce::Timer,
                  public juce::ChangeListener,
                  public juce::Label::Listener,
                  public juce::Slider::Listener
{
public:
    static constexpr int historySize = 600;
    static constexpr int measureIntervalMs = 2000;
    static constexpr double warningOnAbove = 0.9;
    static constexpr double warningOffBelow = 0.75;
    /** Buffer size and rate assumed without a device; the label then says
        that there is none. */
    static constexpr int bufferSizeWithoutDevice = 512;
    static constexpr double sampleRateWithoutDevice = 48000.0;

    /** Builds the children, reads "ShowDSPoverruns", registers with the
        project, the audio core, its graph player and the cue list
        notifier, reads the device's buffer size and rate, and starts the
        2000 ms measure. */
    explicit StatusBar (DataModule& dataModule);
    ~StatusBar() override;

    /** Where the load, the overruns and the device are read (null: the
        audio core).  Not owned; the source outlives the status bar or is
        taken back first. */
    void setDeviceLoadSource (DeviceLoadSource* source);

    /** The ring of load values and the slot the next value overwrites. */
    const std::array<double, historySize>& getHistory() const noexcept { return dspHistory; }
    int getHistoryWriteIndex() const noexcept { return historyWriteIndex; }
    bool isWarningShown() const noexcept { return dspWarningShown; }

    /** The project menu (the status bar invokes the command chosen); its
        recent projects have the ids firstRecentProjectId and up. */
    juce::PopupMenu createProjectMenu();
    static constexpr int firstRecentProjectId = 100;
    static constexpr int maxRecentProjectsInMenu = 30;

    //==========================================================================
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    /** One load measure. */
    void timerCallback() override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void labelTextChanged (juce::Label* label) override;
    void sliderValueChanged (juce::Slider*) override {}

private:
    DeviceLoadSource* getSource() const noexcept;
    void readDeviceFormat();
    /** The load (0 to 1) with the buffer size and rate, or the note that no
        device is open. */
    void showLoadText (double shown);
    void updateCueLabels();
    void showProjectMenu();

    struct AudioCoreSource;

    AudioCore* audioCore = nullptr;
    std::array<double, historySize> dspHistory {};
    int lastXRunCount = 0;
    int historyWriteIndex = 0;
    bool dspWarningShown = false;
    int bufferSize = bufferSizeWithoutDevice;
    float sampleRateKHz = (float) (sampleRateWithoutDevice / 1000.0);
    bool deviceOpen = false;
    VrProject* project = nullptr;
    DataModule* dataModule = nullptr;
    bool showOverruns = false;
    std::unique_ptr<AudioCoreSource> audioCoreSource;
    DeviceLoadSource* givenSource = nullptr;

    std::unique_ptr<juce::Label> tempoLabel;
    std::unique_ptr<juce::Label> labelDSP;
    std::unique_ptr<juce::Label> projectLabel;
    std::unique_ptr<juce::Slider> dspBar;
    std::unique_ptr<ControllerMapBarComp> controllerMapBarComp;
    std::unique_ptr<juce::Label> tempoTitleLabel;
    std::unique_ptr<juce::Label> labelActiveCue;
    std::unique_ptr<juce::Label> labelNextCue;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusBar)
};
