// The "Audio & Midi Options" window on a real audio interface: a JACK dummy
// server with 8 inputs and 8 outputs, started by each test.  The device page
// shows the device and follows it, the channel page switches and labels the
// device's channels and saves and loads the set-up, the default patch page
// picks the interface's channels, and "Use More Threads" survives the
// window being closed while the device restarts.
#include "base/ProgramSettings.h"
#include "engine/AudioCore.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/midi/MidiHandler.h"
#include "engine/routing/Router.h"
#include "engine/support/JackDummyServer.h"
#include "support/FifoTrap.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/options/AudioChannelOptionsComp.h"
#include "ui/options/AudioHardwareOptionsComp.h"
#include "ui/options/AudioMidiOptionsWindow.h"
#include "ui/options/DefaultPatchOptions.h"
#include "ui/options/OptionsTestSupport.h"
#include "ui/shell/ShellModelRig.h"
#include <gtest/gtest.h>
#include <memory>

using OptionsTestSupport::click;
using OptionsTestSupport::findControl;

namespace
{
constexpr int numChannels = 8;
constexpr int waitMs = 10000;

class AudioMidiOptionsJack : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.start (48000, 256, numChannels, numChannels)) << server.getError();
        rig = std::make_unique<ShellModelRig>();
        rig->player->audioDeviceStopped(); // the server plays it from here on
        ASSERT_NE (server.openDevice (*rig->core, numChannels, numChannels), nullptr) << server.getError();
        ASSERT_TRUE (hardwareNodesHave (numChannels, numChannels));
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil (
            [this] { return rig->core->getInputUserLabels().size() == numChannels; }, waitMs));
    }

    void TearDown() override
    {
        window.reset();
        if (rig != nullptr)
            rig->core->closeAudioDevice(); // before the rig stops the graph player
        rig.reset();
        server.stop();
    }

    AudioMidiOptionsWindow& open()
    {
        window = std::make_unique<AudioMidiOptionsWindow> (rig->core, &rig->core->getMidiHandler(),
                                                           rig->dataModule.get());
        return *window;
    }

    template <typename Page>
    Page& page (int index)
    {
        return dynamic_cast<Page&> (*window->getTabs().getTabContentComponent (index));
    }

    AudioDeviceSettingsPanel& devicePanel()
    {
        auto* panel = page<AudioHardwareOptionsComp> (0).getSettingsPanel();
        if (panel == nullptr)
            throw std::runtime_error ("no settings panel");
        return *panel;
    }

    /** Waits until the hardware nodes have that many channels; says what
        they, the device and the requested setup had when it gave up. */
    ::testing::AssertionResult hardwareNodesHave (int inputs, int outputs)
    {
        auto channelsOf = [this] (juce::uint32 id, bool isInput)
        {
            auto* node = rig->router->getNodeForId (id);
            return node == nullptr ? -1
                                   : (isInput ? node->getProcessor()->getTotalNumOutputChannels()
                                              : node->getProcessor()->getTotalNumInputChannels());
        };
        if (TestHelpers::runMessageLoopUntil (
                [&] {
                    return channelsOf (Router::hardwareInputNodeId, true) == inputs
                           && channelsOf (Router::hardwareOutputNodeId, false) == outputs;
                },
                waitMs))
            return ::testing::AssertionSuccess();

        const auto setup = rig->core->getAudioDeviceSetup();
        auto* device = rig->core->getOpenDevice();
        return ::testing::AssertionFailure()
               << "waited for hardware nodes of " << inputs << " in and " << outputs << " out; they have "
               << channelsOf (Router::hardwareInputNodeId, true) << " and "
               << channelsOf (Router::hardwareOutputNodeId, false) << " (the graph " << rig->router->getTotalNumInputChannels()
               << " and " << rig->router->getTotalNumOutputChannels() << "); the device "
               << (device == nullptr ? juce::String ("is closed")
                                     : "has " + juce::String (numActive (true)) + " and "
                                           + juce::String (numActive (false)) + " active")
               << "; the setup asks for " << setup.inputChannels.toString (2) << " and "
               << setup.outputChannels.toString (2);
    }

    int numActive (bool isInput) const
    {
        auto* device = rig->core->getOpenDevice();
        return isInput ? AudioCore::getNumActiveInputChannels (device) : AudioCore::getNumActiveOutputChannels (device);
    }

    static juce::StringArray itemsOf (juce::ComboBox& box)
    {
        juce::StringArray items;
        for (int i = 0; i < box.getNumItems(); ++i)
            items.add (box.getItemText (i));
        return items;
    }

    JackDummyServer server;
    std::unique_ptr<ShellModelRig> rig;
    std::unique_ptr<AudioMidiOptionsWindow> window;
};
} // namespace

TEST_F (AudioMidiOptionsJack, FourTabsAndTheDevicePageShowsTheRunningInterface)
{
    auto& options = open();
    EXPECT_EQ (options.getBounds(), juce::Rectangle<int> (0, 0, 720, 700));
    EXPECT_EQ (options.getTabs().getTabBarDepth(), 180);
    EXPECT_EQ (options.getTabs().getTabNames(),
               juce::StringArray ({ "Audio Device Settings", "Audio Inputs & Outputs", "MIDI Devices",
                                    "Default Audio & Midi Patch" }));
    EXPECT_EQ (options.getTabs().getCurrentTabIndex(), 0);

    auto& hardware = page<AudioHardwareOptionsComp> (0);
    auto* typeBox = hardware.getTypeBox();
    ASSERT_NE (typeBox, nullptr);
    EXPECT_EQ (itemsOf (*typeBox), juce::StringArray ({ "ALSA", "JACK" }));
    EXPECT_EQ (typeBox->getText(), "JACK");
    EXPECT_EQ (typeBox->getY(), 15);
    EXPECT_EQ (typeBox->getHeight(), 24);

    auto& panel = devicePanel();
    EXPECT_EQ (panel.getY(), 57);
    ASSERT_NE (panel.getOutputBox(), nullptr);
    ASSERT_NE (panel.getInputBox(), nullptr);
    EXPECT_NE (panel.getInputMeter(), nullptr);
    for (auto* box : { panel.getOutputBox(), panel.getInputBox() })
    {
        const auto items = itemsOf (*box);
        EXPECT_TRUE (items.contains ("system")) << items.joinIntoString ("|");
        EXPECT_EQ (items[items.size() - 1], "<< none >>");
        EXPECT_EQ (box->getText(), "system");
    }

    ASSERT_NE (panel.getSampleRateBox(), nullptr);
    ASSERT_NE (panel.getBufferSizeBox(), nullptr);
    EXPECT_EQ (panel.getSampleRateBox()->getText(), "48000 Hz");
    EXPECT_EQ (panel.getBufferSizeBox()->getText(), "256 samples (5.3 ms)");
    ASSERT_NE (panel.getTestButton(), nullptr);
    EXPECT_EQ (panel.getTestButton()->getButtonText(), "Play Test Tone");
    EXPECT_TRUE (panel.getTestButton()->isEnabled());
    EXPECT_EQ (panel.getControlPanelButton(), nullptr);
    EXPECT_EQ (panel.getResetButton(), nullptr);

    EXPECT_EQ (panel.getStatusValue().getText(), "Audio Device is active");
    EXPECT_EQ (panel.getStatusValue().findColour (juce::Label::textColourId), juce::Colour (0xff99eb3f));
    EXPECT_EQ (panel.getIOText().getText(),
               "8 inputs available, 8 activated\n8 outputs available, 8 activated");
    EXPECT_TRUE (panel.getLatencyText().getText().startsWith ("Inputs > Velarion: "));
    EXPECT_TRUE (panel.getLatencyText().getText().contains (" ms\nVelarion > Outputs: "));
    EXPECT_EQ (panel.getThreadsToggle().getButtonText(), "Use More Threads");
    EXPECT_FALSE (panel.getThreadsToggle().getToggleState());
}

// "<< none >>" in both boxes closes the device: the rate and buffer rows go,
// the status says so; choosing the device again brings them back.
TEST_F (AudioMidiOptionsJack, ChoosingNoDeviceClosesItAndChoosingItAgainReopensIt)
{
    open();
    auto& panel = devicePanel();

    panel.getOutputBox()->setSelectedId (-1, juce::sendNotificationSync);
    panel.getInputBox()->setSelectedId (-1, juce::sendNotificationSync);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return panel.getStatusValue().getText() == "No Audio Device"; },
                                                   waitMs));
    EXPECT_EQ (rig->core->getOpenDevice(), nullptr);
    EXPECT_EQ (rig->core->getAudioDeviceSetup().outputDeviceName, "");
    EXPECT_EQ (panel.getSampleRateBox(), nullptr);
    EXPECT_EQ (panel.getBufferSizeBox(), nullptr);
    EXPECT_EQ (panel.getOutputBox()->getSelectedId(), -1);
    EXPECT_EQ (panel.getIOText().getText(), "");
    EXPECT_EQ (panel.getStatusValue().findColour (juce::Label::textColourId), juce::Colour (0xfff300ff));

    // The page is not rebuilt for a device change of the same type.
    EXPECT_EQ (&panel, &devicePanel());

    // A synchronous JACK server can refuse new clients for seconds after
    // one closed on a loaded machine, the scan's own client too (the
    // program then rightly says it could not open the device): the device
    // is chosen again, from none, once the server takes a client again.
    auto pick = [] (juce::ComboBox& box, const juce::String& text)
    {
        for (int i = 0; i < box.getNumItems(); ++i)
            if (box.getItemText (i) == text)
                return box.setSelectedItemIndex (i, juce::sendNotificationSync);
    };
    const auto isActive = [&] {
        return panel.getStatusValue().getText() == "Audio Device is active" && panel.getSampleRateBox() != nullptr;
    };
    auto& prompts = rig->prompts;
    juce::StringArray refusals;
    for (int attempt = 0; attempt < 3 && ! isActive(); ++attempt)
    {
        if (attempt > 0)
        {
            panel.getOutputBox()->setSelectedId (-1, juce::sendNotificationSync);
            panel.getInputBox()->setSelectedId (-1, juce::sendNotificationSync);
        }
        ASSERT_TRUE (server.waitUntilItTakesClients (*rig->core, waitMs)) << server.getError();

        const auto askedBefore = prompts.getAsked().size();
        prompts.replyAlert (0); // the refusal, for each of the two choices
        prompts.replyAlert (0);
        pick (*panel.getOutputBox(), "system");
        pick (*panel.getInputBox(), "system");
        TestHelpers::runMessageLoopUntil ([&] { return isActive() || prompts.getAsked().size() > askedBefore; }, waitMs);
        for (auto k = askedBefore; k < prompts.getAsked().size(); ++k)
            refusals.add (prompts.getAsked()[k].title + ": " + prompts.getAsked()[k].message);
        prompts.forgetReplies();
    }
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil (isActive, waitMs))
        << "the device did not open again; the program said: " << refusals.joinIntoString ("; ");
    for (const auto& refusal : refusals)
        EXPECT_TRUE (refusal.startsWith ("Error when trying to open audio device!")) << refusal;
    EXPECT_EQ (panel.getOutputBox()->getText(), "system");
    EXPECT_EQ (panel.getInputBox()->getText(), "system");
    EXPECT_TRUE (panel.getTestButton()->isEnabled());
}

TEST_F (AudioMidiOptionsJack, ChannelsAreSwitchedAndLabelledThroughTheTables)
{
    open();
    auto& channels = page<AudioChannelOptionsComp> (1);
    auto& inputs = channels.getInputList();
    auto& outputs = channels.getOutputList();
    EXPECT_EQ (inputs.getModel()->getNumRows(), numChannels);
    EXPECT_EQ (outputs.getModel()->getNumRows(), numChannels);
    EXPECT_EQ (inputs.getHeader().getColumnName (1), "Use");
    EXPECT_EQ (inputs.getHeader().getColumnName (2), "User Label");
    EXPECT_EQ (inputs.getHeader().getColumnName (3), "Device Label");
    EXPECT_TRUE (findControl<juce::Label> (channels, "warningLabel")->getText().startsWith ("Warning!\n"));

    // Disable selected: rows 2 to 7 go off, the graph's inputs follow.
    inputs.selectRangeOfRows (2, 7);
    click (*findControl<juce::TextButton> (channels, "btnDisableSelected"));
    ASSERT_TRUE (hardwareNodesHave (2, numChannels));
    EXPECT_EQ (numActive (true), 2);

    // "Use" on a selected row sets every selected row to its opposite.
    inputs.deselectAllRows();
    inputs.selectRangeOfRows (0, 2);
    inputs.getModel()->cellClicked (2, AudioChannelSelectionList::useColumn,
                                    UiTestSupport::mouseEventAt (inputs, { 10.0f, 10.0f }));
    ASSERT_TRUE (hardwareNodesHave (3, numChannels));

    // The last active channel is never switched off.
    outputs.selectRangeOfRows (0, numChannels - 1);
    click (*findControl<juce::TextButton> (channels, "btnDisableSelectedOutputs"));
    ASSERT_TRUE (hardwareNodesHave (3, 1));

    click (*findControl<juce::TextButton> (channels, "btnEnableAllInputs"));
    click (*findControl<juce::TextButton> (channels, "btnEnableAllOutputs"));
    ASSERT_TRUE (hardwareNodesHave (numChannels, numChannels));

    // A label given in the table names the channel everywhere; cleared,
    // the device's name comes back.
    auto& model = inputs.getChannelModel();
    const auto deviceName = model.getDeviceLabel (1);
    std::unique_ptr<juce::Component> cell (
        model.refreshComponentForCell (1, AudioChannelSelectionList::userLabelColumn, false, nullptr));
    auto* label = dynamic_cast<juce::Label*> (cell.get());
    ASSERT_NE (label, nullptr);
    EXPECT_EQ (label->getText(), deviceName);
    label->setText ("Vocal", juce::sendNotificationSync);
    EXPECT_EQ (rig->core->getInputChannelName (1, true), "Vocal");
    EXPECT_EQ (rig->router->getHardwareInputName (1), "Vocal");
    label->setText ("", juce::sendNotificationSync);
    EXPECT_EQ (label->getText(), deviceName);
    EXPECT_EQ (rig->core->getInputChannelName (1, true), deviceName);
}

TEST_F (AudioMidiOptionsJack, DefaultLabelsAreSavedAndLoadedBack)
{
    open();
    auto& channels = page<AudioChannelOptionsComp> (1);
    rig->core->setUserLabel (true, 0, "Kick");
    rig->core->setUserLabel (false, 7, "Monitor");
    click (*findControl<juce::TextButton> (channels, "SaveDefaultButton"));

    rig->core->setUserLabel (true, 0, "Other");
    rig->core->setUserLabel (true, 3, "Gone");
    click (*findControl<juce::TextButton> (channels, "RestoreDefaultButton"));
    EXPECT_EQ (rig->core->getInputUserLabels()[0], "Kick");
    EXPECT_EQ (rig->core->getInputUserLabels()[3], "");
    EXPECT_EQ (rig->core->getOutputUserLabels()[7], "Monitor");
    EXPECT_EQ (rig->core->getOutputChannelName (7, true), "Monitor");
}

// The set-up file round trip, and files that are not a set-up: refused with
// a message, leaving channels, labels and MIDI devices as they were.
TEST_F (AudioMidiOptionsJack, SetupSavedAndLoadedBackAndOtherFilesRefused)
{
    open();
    auto& channels = page<AudioChannelOptionsComp> (1);
    auto& prompts = rig->prompts;
    auto& midi = rig->core->getMidiHandler();
    midi.addInputDevice (-1, -1, "Keys", true);
    const int midiInputs = midi.getInputList().size();

    rig->core->setInputChannelActive (5, false);
    ASSERT_TRUE (hardwareNodesHave (numChannels - 1, numChannels));
    rig->core->setUserLabel (true, 0, "Kick");

    const auto folder = rig->appData.getAppDataFolder();
    // A name ending in ".txt" is written as ".xml".
    prompts.replyFile (folder.getChildFile ("rig.txt"));
    click (*findControl<juce::TextButton> (channels, "saveChannelsButton"));
    const auto saved = folder.getChildFile ("rig.xml");
    ASSERT_TRUE (saved.existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("rig.txt").exists());
    const auto xml = juce::XmlDocument::parse (saved);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "AudioChannels");
    EXPECT_NE (xml->getChildByName ("IOdeviceProperties"), nullptr);
    EXPECT_NE (xml->getChildByName ("MidiDevices"), nullptr);
    EXPECT_EQ (xml->getChildByName ("AudioInputs")->getNumChildElements(), numChannels - 1);

    // Saving as "rig.txt" again would overwrite "rig.xml": asked first.
    prompts.replyFile (folder.getChildFile ("rig.txt"));
    prompts.replyAlert (0);
    rig->core->setUserLabel (true, 0, "Changed");
    click (*findControl<juce::TextButton> (channels, "saveChannelsButton"));
    EXPECT_EQ (prompts.getAsked().back().title, "File already exists");
    EXPECT_TRUE (saved.loadFileAsString().contains ("Kick"));

    // Changed after saving, then loaded back.
    rig->core->setInputChannelActive (5, true);
    rig->core->setInputChannelActive (6, false);
    rig->core->setInputChannelActive (7, false);
    ASSERT_TRUE (hardwareNodesHave (numChannels - 2, numChannels));
    prompts.replyFile (saved);
    click (*findControl<juce::TextButton> (channels, "loadChannelsButton"));
    ASSERT_TRUE (hardwareNodesHave (numChannels - 1, numChannels));
    EXPECT_FALSE (AudioCore::isInputChannelActive (rig->core->getOpenDevice(), 5));
    EXPECT_TRUE (AudioCore::isInputChannelActive (rig->core->getOpenDevice(), 7));
    EXPECT_EQ (rig->core->getInputUserLabels()[0], "Kick");
    EXPECT_EQ (midi.getInputList().size(), midiInputs);

    // Files that are not a channel set-up.
    const auto settingsLike = folder.getChildFile ("settings.xml");
    settingsLike.replaceWithText ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"a\" val=\"1\"/></PROPERTIES>\n");
    const auto broken = folder.getChildFile ("broken.xml");
    broken.replaceWithText ("<AudioChannels><IOdeviceProperties>");
    // A tree with channel records and MIDI devices but no device part (as
    // other files of the program have): it would switch channels and
    // replace every MIDI device.
    const auto chainLike = folder.getChildFile ("chain.xml");
    chainLike.replaceWithText ("<Chain><AudioInputs><InputChannel Index=\"5\" UserLabel=\"x\"/></AudioInputs>"
                               "<MidiDevices><MidiInputDevices/><MidiOutputDevices/></MidiDevices></Chain>");
    const auto before = rig->core->getAudioDeviceSetup();
    for (const auto& file : { settingsLike, broken, chainLike })
    {
        SCOPED_TRACE (file.getFileName());
        const auto asked = prompts.getAsked().size();
        prompts.replyFile (file);
        prompts.replyAlert (1);
        click (*findControl<juce::TextButton> (channels, "loadChannelsButton"));
        ASSERT_EQ (prompts.getAsked().size(), asked + 2);
        EXPECT_EQ (prompts.getAsked().back().title, "Audio channels not loaded");
        TestHelpers::runMessageLoopFor (50);
        EXPECT_EQ (rig->core->getAudioDeviceSetup(), before);
        EXPECT_EQ (numActive (true), numChannels - 1);
        EXPECT_EQ (midi.getInputList().size(), midiInputs);
        EXPECT_EQ (rig->core->getInputUserLabels()[0], "Kick");
    }

    // A FIFO named as the set-up is refused with its message, without
    // waiting for a writer.
    const FifoTrap fifo (folder.getChildFile ("live.xml"));
    ASSERT_TRUE (fifo.isMade());
    prompts.replyFile (fifo.getFile());
    prompts.replyAlert (1);
    const auto clicked = fifo.read ([&] {
        click (*findControl<juce::TextButton> (channels, "loadChannelsButton"));
        return juce::Result::ok();
    });
    ASSERT_TRUE (clicked.has_value()) << "the load waited on the FIFO";
    EXPECT_EQ (prompts.getAsked().back().title, "Audio channels not loaded");
    EXPECT_TRUE (prompts.getAsked().back().message.contains ("It is not a regular file."))
        << prompts.getAsked().back().message;
    EXPECT_EQ (rig->core->getAudioDeviceSetup(), before);

    // A set-up without "MidiDevices" leaves the MIDI devices alone.
    auto noMidi = std::make_unique<juce::XmlElement> (*xml);
    noMidi->removeChildElement (noMidi->getChildByName ("MidiDevices"), true);
    const auto noMidiFile = folder.getChildFile ("nomidi.xml");
    ASSERT_TRUE (noMidi->writeTo (noMidiFile));
    prompts.replyFile (noMidiFile);
    click (*findControl<juce::TextButton> (channels, "loadChannelsButton"));
    EXPECT_EQ (midi.getInputList().size(), midiInputs);
    EXPECT_EQ (prompts.getNumPending(), 0);
}

TEST_F (AudioMidiOptionsJack, DefaultPatchPagePicksTheInterfaceChannels)
{
    auto& settings = ProgramSettings::get();
    settings.setValue (SettingsKeys::defaultOutputPatchCh, 20); // beyond the interface
    settings.setValue (SettingsKeys::defaultMidiPatchCh, 99);
    open();
    auto& patch = page<DefaultPatchOptions> (3);
    EXPECT_EQ (patch.getInputValue().getText(), "Not Connected");
    EXPECT_EQ (patch.getOutputValue().getText(), "Unknown");
    EXPECT_EQ (patch.getMidiValue().getText(), "Device Not Found");

    auto& prompts = rig->prompts;
    const auto itemFor = [&] (juce::uint32 node, int channel)
    { return Router::encodeMenuItemId (rig->router->indexOfNode (rig->router->getNodeForId (node)), channel); };
    const auto press = [&] (juce::Label& label)
    { patch.mouseDown (UiTestSupport::mouseEventAt (label, { 5.0f, 5.0f })); };

    prompts.replyMenu (itemFor (Router::hardwareInputNodeId, 3));
    press (patch.getInputValue());
    const auto menu = prompts.getAsked().back().buttons;
    ASSERT_EQ (menu.size(), 2 + numChannels) << menu.joinIntoString ("|");
    EXPECT_EQ (menu[0], "Not Connected");
    EXPECT_EQ (menu[1], "Hardware Inputs");
    EXPECT_EQ (settings.getIntValue (SettingsKeys::defaultInputPatchCh), 3);
    EXPECT_EQ (patch.getInputValue().getText(), rig->router->getHardwareInputName (3));

    // Dismissed: nothing stored; "Not Connected": -1.
    prompts.replyMenu (0);
    press (patch.getInputValue());
    EXPECT_EQ (settings.getIntValue (SettingsKeys::defaultInputPatchCh), 3);
    prompts.replyMenu (Router::notConnectedItemId);
    press (patch.getOutputValue());
    EXPECT_EQ (settings.getIntValue (SettingsKeys::defaultOutputPatchCh), -1);
    EXPECT_EQ (patch.getOutputValue().getText(), "Not Connected");

    auto* keys = rig->core->getMidiHandler().addInputDevice (-1, -1, "Keys", true);
    ASSERT_NE (keys, nullptr);
    prompts.replyMenu ((int) keys->getDeviceId());
    press (patch.getMidiValue());
    EXPECT_EQ (settings.getIntValue (SettingsKeys::defaultMidiPatchCh), (int) keys->getDeviceId());
    EXPECT_EQ (patch.getMidiValue().getText(), "Keys");
    EXPECT_EQ (prompts.getNumPending(), 0);
}

// "Use More Threads" closes the device and reopens it 500 ms later; the
// window closed at once must not be touched by that restart, and a second
// click while it is pending changes nothing.
TEST_F (AudioMidiOptionsJack, UseMoreThreadsRestartsTheDeviceAfterTheWindowIsClosed)
{
    open();
    auto& toggle = devicePanel().getThreadsToggle();
    // (Clicked at once, not through the message loop: a slow run (valgrind)
    // could turn the loop past the restart's 500 ms before looking.)
    ASSERT_FALSE (toggle.getToggleState());
    toggle.setToggleState (true, juce::sendNotificationSync);
    ASSERT_TRUE (rig->core->isDeviceRestartPending());
    EXPECT_TRUE (ProgramSettings::get().getBoolValue (SettingsKeys::UseMoreThreads));
    EXPECT_EQ (rig->core->getOpenDevice(), nullptr);

    // A second click while the restart is pending is ignored.
    toggle.setToggleState (false, juce::sendNotificationSync);
    EXPECT_TRUE (ProgramSettings::get().getBoolValue (SettingsKeys::UseMoreThreads));
    EXPECT_TRUE (toggle.getToggleState());

    window.reset();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil (
        [&] { return ! rig->core->isDeviceRestartPending() && rig->core->getOpenDevice() != nullptr; }, waitMs));
    EXPECT_TRUE (hardwareNodesHave (numChannels, numChannels));

    // A new window shows the setting and the running device.
    open();
    EXPECT_TRUE (devicePanel().getThreadsToggle().getToggleState());
    EXPECT_EQ (devicePanel().getStatusValue().getText(), "Audio Device is active");
}
