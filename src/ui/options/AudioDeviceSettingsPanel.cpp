/*
 * Builds and refreshes the controls for one JUCE audio device type and turns clicks and selections
 * into calls on the audio core. The constructor makes only the fixed labels and the threads
 * toggle; updateAllControls creates, fills or drops the rest, so the owner has to call it once the
 * panel has a width. From then on the core's change messages run it again. Selections travel the
 * other way: comboBoxChanged edits a copy of the manager's current setup and passes it to
 * applySetup. resized places whichever controls exist at that moment and sets the panel's height
 * itself.
 */
#include "ui/options/AudioDeviceSettingsPanel.h"
#include "base/ProgramSettings.h"
#include "base/PromptService.h"
#include "engine/AudioCore.h"
#include "engine/ids/SettingsKeys.h"
#include "ui/options/OptionsControls.h"

namespace
{
/** Offered by no device type here, but never a choice when it is. */
const juce::String fullDuplexDriverName { "ASIO DirectX Full Duplex Driver" };

// Item id of the "none" row. Being negative, it collides neither with device ids, which start at
// 1, nor with 0, which a JUCE ComboBox reports when nothing is selected; comboBoxChanged
// recognises it by its sign.
constexpr int noDeviceId = -1;
constexpr double fallbackSampleRate = 48000.0;

// The status block, relative to its left edge and top.
constexpr int captionWidth = 150;
constexpr int valueX = 158;
constexpr int valueWidth = 272;
constexpr int deviceRowHeight = 24;
constexpr int textHeight = 32;
constexpr int rowStep = 40;
constexpr int threadsToggleY = 160;
constexpr int threadsToggleWidth = 120;
constexpr int statusBlockHeight = 200;

// The callers divide by the result, so a device that reports 0 or a negative rate is treated as
// running at 48000 Hz instead of giving an infinite or negative time.
double rateOrFallback (double rate)
{
    return rate > 0.0 ? rate : fallbackSampleRate;
}

void setUpStatusLabel (juce::Component& page, juce::Label& label, const juce::String& name, const juce::String& text,
                       float fontHeight, juce::Justification justification)
{
    OptionsControls::addCaption (page, label, name, text, fontHeight);
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
}

// The label is attached to the left of the box and follows it, so resized sets no bounds for it.
// The caller owns the returned pointer; the page only shows it.
juce::Label* makeBoxLabel (juce::Component& page, juce::ComboBox& box, const juce::String& text)
{
    auto* label = new juce::Label ({}, text);
    label->attachToComponent (&box, true);
    page.addAndMakeVisible (label);
    return label;
}
} // namespace

//==============================================================================
AudioDeviceSettingsPanel::AudioDeviceSettingsPanel (juce::AudioIODeviceType& t, const Setup& s) : type (t), setup (s)
{
    jassert (setup.core != nullptr);
    // The device names and indexes used by updateAllControls come from this scan, so it has to
    // happen first.
    type.scanForDevices();
    setup.core->openDeviceIsListed(); // a scan that missed the server is made again

    const auto right = juce::Justification::centredRight;
    setUpStatusLabel (*this, statusCaption, "AudioStatusLabel", TRANS ("Status:"), 15.0f, right);
    setUpStatusLabel (*this, ioCaption, "AudioIOLabel", TRANS ("I/O:"), 15.0f, right);
    setUpStatusLabel (*this, latencyCaption, "AudioLatencyLabel", TRANS ("Reported Latency:"), 15.0f, right);
    setUpStatusLabel (*this, statusValue, "labelStatusValue", {}, 18.0f, juce::Justification::centredLeft);
    setUpStatusLabel (*this, ioText, "new label", {}, 15.0f, juce::Justification::topLeft);
    setUpStatusLabel (*this, latencyText, "new label", {}, 15.0f, juce::Justification::topLeft);
    ioText.setComponentID ("ioText");
    latencyText.setComponentID ("latencyText");

    OptionsControls::addToggle (*this, threadsToggle, "threadsToggle", TRANS ("Use More Threads"), {});
    // The state flips before buttonClicked runs, so that handler reads the new state, or has to
    // put the stored one back when it refuses the click.
    threadsToggle.setClickingTogglesState (true);
    threadsToggle.addListener (this);

    manager().addChangeListener (this);
}

AudioDeviceSettingsPanel::~AudioDeviceSettingsPanel()
{
    // The panel holds a plain pointer to the core, so the core has to outlive it.
    manager().removeChangeListener (this);
}

juce::AudioDeviceManager& AudioDeviceSettingsPanel::manager() const noexcept
{
    return *setup.core;
}

// Null both when there is no device and when the manager holds one that is not open, so callers
// need a single test. The pointer belongs to the manager and dies with closeAudioDevice, so it is
// fetched where needed and not stored.
juce::AudioIODevice* AudioDeviceSettingsPanel::openDevice() const
{
    auto* device = manager().getCurrentAudioDevice();
    return device != nullptr && device->isOpen() ? device : nullptr;
}

bool AudioDeviceSettingsPanel::hasSeparateInputsAndOutputs() const
{
    return type.hasSeparateInputsAndOutputs();
}

juce::String AudioDeviceSettingsPanel::bufferSizeText (int samples, double sampleRate)
{
    // 512 samples at 48000 Hz give 512 * 1000 / 48000 = 10.67, shown as "512 samples (10.7 ms)". A
    // rate of 0 gives the same text through the fallback.
    const double ms = samples * 1000.0 / rateOrFallback (sampleRate);
    return juce::String (samples) + " samples (" + juce::String (ms, 1) + " ms)";
}

//==============================================================================
void AudioDeviceSettingsPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

// Can be repeated: existing boxes are refilled, not recreated, and selections are set without
// notification, so a refresh does not come back to comboBoxChanged as a user's choice. The order
// matters, because a selection needs a filled list and the last layout needs the rows from step 5.
void AudioDeviceSettingsPanel::updateAllControls()
{
    // 1. Output side.
    if (setup.maxNumOutputChannels > 0 || ! hasSeparateInputsAndOutputs())
    {
        // A type without separate sides gets this box even when no outputs are wanted, because it
        // then stands for the whole device and step 2 is skipped.
        if (outputDeviceBox == nullptr)
        {
            outputDeviceBox = std::make_unique<juce::ComboBox>();
            outputDeviceBox->setComponentID ("outputDeviceBox");
            outputDeviceBox->addListener (this);
            addAndMakeVisible (*outputDeviceBox);
            outputDeviceLabel.reset (makeBoxLabel (*this, *outputDeviceBox,
                                                   hasSeparateInputsAndOutputs() ? TRANS ("Output:") : TRANS ("Device:")));

            if (setup.maxNumOutputChannels > 0)
            {
                testButton = std::make_unique<juce::TextButton> (TRANS ("Play Test Tone"),
                                                                 TRANS ("Plays a test tone on all outputs"));
                testButton->setComponentID ("testButton");
                testButton->addListener (this);
                addAndMakeVisible (*testButton);
            }
        }
        refillDeviceBox (*outputDeviceBox, false);
    }
    const bool outputFound = showCurrentDevice (outputDeviceBox.get(), false);
    if (testButton != nullptr)
        testButton->setEnabled (outputFound);

    // 2. Input side.
    if (setup.maxNumInputChannels > 0 && hasSeparateInputsAndOutputs())
    {
        if (inputDeviceBox == nullptr)
        {
            inputDeviceBox = std::make_unique<juce::ComboBox>();
            inputDeviceBox->setComponentID ("inputDeviceBox");
            inputDeviceBox->addListener (this);
            addAndMakeVisible (*inputDeviceBox);
            inputDeviceLabel.reset (makeBoxLabel (*this, *inputDeviceBox, TRANS ("Input:")));
            inputLevelMeter = std::make_unique<SimpleDeviceManagerInputLevelMeter> (manager());
            addAndMakeVisible (*inputLevelMeter);
        }
        refillDeviceBox (*inputDeviceBox, true);
    }
    showCurrentDevice (inputDeviceBox.get(), true);

    // 3. and 4.
    updateControlPanelButton();
    resized();
    updateResetButton();

    // 5.
    updateRateAndBufferBoxes();

    // 6.
    threadsToggle.setToggleState (
        ProgramSettings::get().getBoolValue (SettingsKeys::UseMoreThreads, SettingsKeys::Defaults::UseMoreThreads),
        juce::dontSendNotification);

    // 7.
    sendLookAndFeelChange();
    // Step 5 may have added or removed the rate and buffer rows since the previous layout, which
    // moves everything below them.
    resized();
    int bottom = 0;
    for (auto* child : getChildren())
        bottom = juce::jmax (bottom, child->getBottom());
    setSize (getWidth(), bottom + 4);
    resized();

    // 8.
    updateStatusTexts();
}

// Item ids are the position in the type's list plus 1, and a skipped name still uses up its
// position. With "A", the excluded driver and "B", the ids are 1 and 3, so showCurrentDevice can
// select the device at index 2 through id 3.
void AudioDeviceSettingsPanel::refillDeviceBox (juce::ComboBox& box, bool isInput)
{
    box.clear (juce::dontSendNotification);

    const auto names = type.getDeviceNames (isInput);
    for (int i = 0; i < names.size(); ++i)
        if (names[i].isNotEmpty() && names[i] != fullDuplexDriverName)
            box.addItem (names[i], i + 1);

    box.addItem ("<< " + TRANS ("none") + " >>", noDeviceId);
    box.setSelectedId (noDeviceId, juce::dontSendNotification);
}

bool AudioDeviceSettingsPanel::showCurrentDevice (juce::ComboBox* box, bool isInput)
{
    if (box == nullptr)
        return false;

    auto* device = manager().getCurrentAudioDevice();
    if (device == nullptr)
    {
        box->setSelectedId (noDeviceId, juce::dontSendNotification);
        return false;
    }

    // An index of -1, for a device this type does not list, becomes id 0, which clears the
    // selection instead of picking the "none" row.
    const int index = type.getIndexOfDevice (device, isInput);
    box->setSelectedId (index + 1, juce::dontSendNotification);
    return index >= 0;
}

void AudioDeviceSettingsPanel::updateControlPanelButton()
{
    showUIButton.reset();

    if (auto* device = openDevice(); device != nullptr && device->hasControlPanel())
    {
        showUIButton = std::make_unique<juce::TextButton> (TRANS ("Control panel"),
                                                           TRANS ("Opens the device's own control panel"));
        showUIButton->addListener (this);
        addAndMakeVisible (*showUIButton);
    }
}

// An existing reset button is kept, while updateControlPanelButton makes its button anew each
// time. A new reset button is laid out at once, because updateAllControls runs its layout just
// before this call.
void AudioDeviceSettingsPanel::updateResetButton()
{
    if (auto* device = openDevice(); device != nullptr && device->hasControlPanel())
    {
        if (resetDeviceButton == nullptr)
        {
            resetDeviceButton = std::make_unique<juce::TextButton> (
                TRANS ("Reset device"),
                TRANS ("Resets the audio interface - sometimes needed after changing a device's properties in its "
                       "custom control panel"));
            resetDeviceButton->addListener (this);
            addAndMakeVisible (*resetDeviceButton);
            resized();
        }
    }
    else
    {
        resetDeviceButton.reset();
    }
}

void AudioDeviceSettingsPanel::updateRateAndBufferBoxes()
{
    auto* device = openDevice();
    if (device == nullptr)
    {
        // With no rates or sizes to list, both rows go. The device boxes return to "none" here
        // even if showCurrentDevice has just selected a device that exists but is not open.
        sampleRateLabel.reset();
        sampleRateBox.reset();
        bufferSizeLabel.reset();
        bufferSizeBox.reset();
        if (outputDeviceBox != nullptr)
            outputDeviceBox->setSelectedId (noDeviceId, juce::dontSendNotification);
        if (inputDeviceBox != nullptr)
            inputDeviceBox->setSelectedId (noDeviceId, juce::dontSendNotification);
        return;
    }

    // Leaves the box empty and without this panel as a listener, whether it is new or reused. The
    // listener is added only after filling and selecting, so the refill cannot reach
    // comboBoxChanged.
    auto prepare = [this] (std::unique_ptr<juce::ComboBox>& box, std::unique_ptr<juce::Label>& label,
                           const juce::String& id, const juce::String& caption)
    {
        if (box == nullptr)
        {
            box = std::make_unique<juce::ComboBox>();
            box->setComponentID (id);
            addAndMakeVisible (*box);
            label.reset (makeBoxLabel (*this, *box, caption));
        }
        else
        {
            box->clear (juce::dontSendNotification);
            box->removeListener (this);
        }
    };

    prepare (sampleRateBox, sampleRateLabel, "sampleRateBox", TRANS ("Sample rate:"));
    for (auto rate : device->getAvailableSampleRates())
    {
        // The rounded rate doubles as the item id, so comboBoxChanged gets it back without parsing
        // text: 44100.0 becomes id 44100 with the text "44100 Hz". The buffer box uses the size in
        // samples the same way.
        const int rounded = juce::roundToInt (rate);
        sampleRateBox->addItem (juce::String (rounded) + " Hz", rounded);
    }
    sampleRateBox->setSelectedId (juce::roundToInt (device->getCurrentSampleRate()), juce::dontSendNotification);
    sampleRateBox->addListener (this);

    prepare (bufferSizeBox, bufferSizeLabel, "bufferSizeBox", TRANS ("Audio buffer size:"));
    const double rate = device->getCurrentSampleRate();
    for (auto size : device->getAvailableBufferSizes())
        bufferSizeBox->addItem (bufferSizeText (size, rate), size);
    bufferSizeBox->setSelectedId (device->getCurrentBufferSizeSamples(), juce::dontSendNotification);
    bufferSizeBox->addListener (this);
}

void AudioDeviceSettingsPanel::updateStatusTexts()
{
    auto* device = openDevice();
    if (device == nullptr)
    {
        statusValue.setText (TRANS ("No Audio Device"), juce::dontSendNotification);
        statusValue.setColour (juce::Label::textColourId, juce::Colour (colourStopped));
        ioText.setText ({}, juce::dontSendNotification);
        latencyText.setText ({}, juce::dontSendNotification);
        return;
    }

    // Open and playing are separate states: an open device that is not playing has the same colour
    // as no device at all, but keeps its channel and latency figures.
    const bool playing = device->isPlaying();
    statusValue.setText (playing ? TRANS ("Audio Device is active") : TRANS ("Stopped"), juce::dontSendNotification);
    statusValue.setColour (juce::Label::textColourId, juce::Colour (playing ? colourActive : colourStopped));

    // Available counts the channel names and activated counts the bits set in the active mask, so
    // 8 named inputs with two bits set read "8 inputs available, 2 activated".
    ioText.setText (juce::String (device->getInputChannelNames().size()) + " inputs available, "
                        + juce::String (device->getActiveInputChannels().countNumberOfSetBits()) + " activated\n"
                        + juce::String (device->getOutputChannelNames().size()) + " outputs available, "
                        + juce::String (device->getActiveOutputChannels().countNumberOfSetBits()) + " activated",
                    juce::dontSendNotification);

    const double rate = rateOrFallback (device->getCurrentSampleRate());
    latencyText.setText ("Inputs > Velarion: " + juce::String (device->getInputLatencyInSamples() * 1000.0 / rate, 2)
                             + " ms\nVelarion > Outputs: "
                             + juce::String (device->getOutputLatencyInSamples() * 1000.0 / rate, 2) + " ms",
                         juce::dontSendNotification);
}

//==============================================================================
void AudioDeviceSettingsPanel::resized()
{
    // With the default height of 24 the gap s is 6, so a row takes 30. At a width of 600 the
    // controls start at x0 = 210 and span cw = 360; the space to their left is where the attached
    // labels go.
    const int h = setup.itemHeight;
    const int s = h / 4;
    const int x0 = proportionOfWidth (0.35f);
    const int cw = proportionOfWidth (0.60f);
    int y = 0;

    // Kept for the input row, where the meter takes the same width so that the right-hand controls
    // line up.
    int testButtonWidth = 0;
    if (outputDeviceBox != nullptr)
    {
        if (testButton != nullptr)
        {
            testButton->changeWidthToFitText (h);
            testButtonWidth = juce::jmin (cw, testButton->getWidth());
            testButton->setBounds (x0 + cw - testButtonWidth, y, testButtonWidth, h);
        }
        const int boxRight = testButton != nullptr ? testButton->getX() - s : x0 + cw;
        outputDeviceBox->setBounds (x0, y, boxRight - x0, h);
        y += h + s;
    }

    if (inputDeviceBox != nullptr)
    {
        // The meter is created together with the input box, so testing the box covers both.
        const int meterWidth = testButton != nullptr ? testButtonWidth : cw / 6;
        inputLevelMeter->setBounds (x0 + cw - meterWidth, y, meterWidth, h);
        inputDeviceBox->setBounds (x0, y, inputLevelMeter->getX() - s - x0, h);
        y += h + s;
    }

    y += 2 * s;

    if (sampleRateBox != nullptr)
    {
        sampleRateBox->setBounds (x0, y, cw, h);
        y += h + s;
    }
    if (bufferSizeBox != nullptr)
    {
        bufferSizeBox->setBounds (x0, y, cw, h);
        y += h + s;
    }

    y += s;

    if (showUIButton != nullptr || resetDeviceButton != nullptr)
    {
        int x = x0;
        if (showUIButton != nullptr)
        {
            showUIButton->changeWidthToFitText (h);
            showUIButton->setTopLeftPosition (x, y);
            x = showUIButton->getRight() + s;
        }
        if (resetDeviceButton != nullptr)
        {
            resetDeviceButton->changeWidthToFitText (h);
            resetDeviceButton->setTopLeftPosition (x, y);
        }
        y += h + s;
    }

    const int x1 = x0 / 4;
    statusCaption.setBounds (x1, y, captionWidth, deviceRowHeight);
    statusValue.setBounds (x1 + valueX, y, valueWidth, deviceRowHeight);
    ioCaption.setBounds (x1, y + rowStep, captionWidth, deviceRowHeight);
    ioText.setBounds (x1 + valueX, y + rowStep, valueWidth, textHeight);
    latencyCaption.setBounds (x1, y + 2 * rowStep, captionWidth, deviceRowHeight);
    latencyText.setBounds (x1 + valueX, y + 2 * rowStep, valueWidth, textHeight);
    threadsToggle.setBounds (x1, y + threadsToggleY, threadsToggleWidth, deviceRowHeight);

    // Setting the size inside resized runs it once more when the height changes. The height
    // depends on the width and the existing controls, not on the old height, so the second pass
    // finds the same value and stops. With every row present and the default row height, y is 168
    // and the panel becomes 368 high.
    setSize (getWidth(), y + statusBlockHeight);
}

//==============================================================================
void AudioDeviceSettingsPanel::applySetup (juce::AudioDeviceManager::AudioDeviceSetup& newSetup)
{
    setup.core->openDeviceIsListed();
    // Passing true marks the setup as the user's own choice, which JUCE then includes in the state
    // it saves. An empty result means success; any other text is the reason shown to the user.
    const auto error = manager().setAudioDeviceSetup (newSetup, true);
    if (error.isNotEmpty())
        PromptService::postMessage (juce::MessageBoxIconType::WarningIcon,
                                    TRANS ("Error when trying to open audio device!"), error);
}

void AudioDeviceSettingsPanel::comboBoxChanged (juce::ComboBox* box)
{
    if (box == nullptr)
        return;

    auto current = manager().getAudioDeviceSetup();

    if (box == outputDeviceBox.get() || box == inputDeviceBox.get())
    {
        // Both names are read whichever box changed, and an empty name stands for no device on
        // that side.
        if (outputDeviceBox != nullptr)
            current.outputDeviceName = outputDeviceBox->getSelectedId() < 0 ? juce::String()
                                                                             : outputDeviceBox->getText();
        if (inputDeviceBox != nullptr)
            current.inputDeviceName = inputDeviceBox->getSelectedId() < 0 ? juce::String()
                                                                           : inputDeviceBox->getText();
        if (! hasSeparateInputsAndOutputs())
            current.inputDeviceName = current.outputDeviceName;

        // Only the side whose box changed goes back to its default channels; the other side's
        // channel flag is left as it was.
        if (box == inputDeviceBox.get())
            current.useDefaultInputChannels = true;
        else
            current.useDefaultOutputChannels = true;

        applySetup (current);

        // Shows what the manager holds now, which after a failed open may differ from what was
        // picked.
        showCurrentDevice (inputDeviceBox.get(), true);
        showCurrentDevice (outputDeviceBox.get(), false);
        updateControlPanelButton();
        resized();
    }
    else if (box == sampleRateBox.get())
    {
        const int rate = box->getSelectedId();
        // An id of 0 means nothing is selected. The current rate is rounded just as the ids were,
        // so picking the same rate again does not apply the setup anew.
        if (rate > 0 && rate != juce::roundToInt (current.sampleRate))
        {
            current.sampleRate = rate;
            applySetup (current);
        }
    }
    else if (box == bufferSizeBox.get())
    {
        if (box->getSelectedId() > 0)
        {
            current.bufferSize = box->getSelectedId();
            applySetup (current);
        }
    }
}

void AudioDeviceSettingsPanel::buttonClicked (juce::Button* button)
{
    if (button == testButton.get())
    {
        manager().playTestSound();
    }
    else if (button == showUIButton.get())
    {
        showControlPanel();
    }
    else if (button == resetDeviceButton.get())
    {
        // restartLastAudioDevice acts only when the manager holds no device, so the close has to
        // come first.
        manager().closeAudioDevice();
        manager().restartLastAudioDevice();
    }
    else if (button == &threadsToggle)
    {
        auto& settings = ProgramSettings::get();

        // A restart still pending: the device is closed and the setting is
        // on its way in.  The toggle shows the setting again.
        if (setup.core->isDeviceRestartPending())
        {
            threadsToggle.setToggleState (
                settings.getBoolValue (SettingsKeys::UseMoreThreads, SettingsKeys::Defaults::UseMoreThreads),
                juce::dontSendNotification);
            return;
        }

        settings.setValue (SettingsKeys::UseMoreThreads, threadsToggle.getToggleState());
        settings.saveIfNeeded();

        // The graph reads the setting when the device starts again.
        setup.core->restartDeviceAfter (threadsRestartDelayMs);
    }
}

void AudioDeviceSettingsPanel::showControlPanel()
{
    auto* device = openDevice();
    if (device == nullptr)
        return;

    // The device's panel runs modally; the program's windows take no input
    // meanwhile.
    juce::Component blocker;
    blocker.setName ("Control Panel");
    blocker.setOpaque (true);
    blocker.addToDesktop (0);
    // Returns at once and, with false, does not take the keyboard focus; the modal state lasts
    // until exitModalState below.
    blocker.enterModalState (false);

    const bool changed = device->showControlPanel();

    blocker.exitModalState (0);
    blocker.removeFromDesktop();

    // True means the device has to be closed and reopened to pick up the changes. Closing destroys
    // the object behind device, so that pointer must not be used from here on.
    if (changed)
    {
        // Becomes null if the panel is deleted while the device closes and reopens, in which case
        // no member may be touched afterwards.
        juce::Component::SafePointer<AudioDeviceSettingsPanel> self (this);
        manager().closeAudioDevice();
        manager().restartLastAudioDevice();
        if (self != nullptr)
            if (auto* top = self->getTopLevelComponent())
                top->toFront (true);
    }
}
