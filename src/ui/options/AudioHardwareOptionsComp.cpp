/*
 * Shows a device type box above one settings panel and keeps both in step with the audio core. A
 * choice in the box switches the core's type, and the core's change messages lead to
 * updateAllControls as well, which compares the current type with the one the panel was built for
 * and replaces the panel when they differ. The panel listens to the same core for itself, so this
 * page deals only with the type and the layout.
 */
#include "ui/options/AudioHardwareOptionsComp.h"
#include "engine/AudioCore.h"

AudioHardwareOptionsComp::AudioHardwareOptionsComp (AudioCore& c) : core (c)
{
    // Only the core is filled in; the channel limits and the row height of 24 keep the defaults of
    // Setup.
    setup.core = &core;

    const auto& types = core.getAvailableDeviceTypes();
    if (types.size() > 1)
    {
        deviceTypeDropDown = std::make_unique<juce::ComboBox>();
        deviceTypeDropDown->setComponentID ("deviceTypeBox");
        // Ids are the index plus 1, since 0 means no selection in a ComboBox. An empty name leaves
        // a gap, so subtracting 1 still gives the right index.
        for (int i = 0; i < types.size(); ++i)
            if (const auto name = types.getUnchecked (i)->getTypeName(); name.isNotEmpty())
                deviceTypeDropDown->addItem (name, i + 1);
        addAndMakeVisible (*deviceTypeDropDown);
        deviceTypeDropDown->addListener (this);

        deviceTypeDropDownLabel = std::make_unique<juce::Label> (juce::String(), TRANS ("Audio device type:"));
        deviceTypeDropDownLabel->setJustificationType (juce::Justification::centredRight);
        deviceTypeDropDownLabel->attachToComponent (deviceTypeDropDown.get(), true);
    }

    core.addChangeListener (this);
    updateAllControls();
}

AudioHardwareOptionsComp::~AudioHardwareOptionsComp()
{
    core.removeChangeListener (this);
    // The panel's own destructor calls the core, so it needs the core alive too.
    audioDeviceSettingsComp.reset();
    deviceTypeDropDownLabel.reset();
    deviceTypeDropDown.reset();
}

void AudioHardwareOptionsComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    updateAllControls();
}

void AudioHardwareOptionsComp::updateAllControls()
{
    juce::Logger::writeToLog ("updateAllControls");

    const auto currentType = core.getCurrentAudioDeviceType();
    if (deviceTypeDropDown != nullptr)
        deviceTypeDropDown->setText (currentType, juce::dontSendNotification);

    if (audioDeviceSettingsComp == nullptr || audioDeviceSettingsCompType != currentType)
    {
        audioDeviceSettingsCompType = currentType;
        audioDeviceSettingsComp.reset();

        // The setText call above selects the item with the matching name. Without a match the id
        // is 0 and the position -1, for which the JUCE array returns null, and no panel is built.
        const int position = deviceTypeDropDown != nullptr ? deviceTypeDropDown->getSelectedId() - 1 : 0;
        if (auto* type = core.getAvailableDeviceTypes()[position])
        {
            juce::Logger::writeToLog ("AA");
            auto panelSetup = setup;
            juce::Logger::writeToLog ("BB");
            audioDeviceSettingsComp = std::make_unique<AudioDeviceSettingsPanel> (*type, panelSetup);
            addAndMakeVisible (*audioDeviceSettingsComp);
            juce::Logger::writeToLog ("CC");
            // The width has to be set before updateAllControls, because the panel derives its
            // columns from it; the height of 0 is replaced by the panel's own layout.
            audioDeviceSettingsComp->setBounds (0, 0, getWidth(), 0);
            audioDeviceSettingsComp->updateAllControls();
            juce::Logger::writeToLog ("DD");
        }
    }

    resized();
}

void AudioHardwareOptionsComp::resized()
{
    int y = topMargin;
    if (deviceTypeDropDown != nullptr)
    {
        deviceTypeDropDown->setBounds (proportionOfWidth (0.35f), topMargin, proportionOfWidth (0.60f), setup.itemHeight);
        y += setup.itemHeight + panelGap;
    }

    if (audioDeviceSettingsComp != nullptr)
    {
        // The panel works out its height first, so that the bounds below can use it. With a type
        // box it starts at 15 + 24 + 18 = 57, otherwise at 15.
        audioDeviceSettingsComp->resized();
        audioDeviceSettingsComp->setBounds (0, y, getWidth(), audioDeviceSettingsComp->getHeight());
    }
}

void AudioHardwareOptionsComp::comboBoxChanged (juce::ComboBox* box)
{
    if (box != deviceTypeDropDown.get())
        return;

    juce::Logger::writeToLog ("Device Type Box Change");
    if (auto* type = core.getAvailableDeviceTypes()[box->getSelectedId() - 1])
    {
        juce::Logger::writeToLog ("a");
        // The old panel goes before its type is switched away. The empty pointer also makes
        // updateAllControls build a new one even if the type name stays the same.
        audioDeviceSettingsComp.reset();
        core.setCurrentAudioDeviceType (type->getTypeName(), true);
        juce::Logger::writeToLog ("b");
        updateAllControls();
        juce::Logger::writeToLog ("c");
    }
}
