// Adding chains end to end on a real audio interface (a JACK dummy server
// with 8 inputs and 8 outputs): the dialog's hardware pickers offer the
// interface's channels, and the chains it adds are named, coloured and
// patched from consecutive channels, each on every channel of its main
// output bus, whatever its input bus is.
#include "engine/chains/ChainManager.h"
#include "engine/support/JackDummyServer.h"
#include "ui/UiTestSupport.h"
#include "ui/pages/ChainDialogUser.h"
#include "ui/pages/ChainSettingsDialog.h"
#include "ui/shell/ShellModelRig.h"
#include <gtest/gtest.h>

namespace
{
constexpr int numHardwareChannels = 8;

// One round of adding three chains. Channels count from 0, inputs and outputs are the widths of
// the main buses, and names holds the expected chain names in order.
struct AddCase
{
    const char* name;
    int inputs, outputs;
    int firstInput; // -1: "Not Connected"
    int firstOutput;
    std::vector<const char*> names;
};

/** Every audio connection into or out of the node, as "src.ch>dst.ch" with
    the node itself written as "C". */
juce::StringArray connectionsOf (Router& router, juce::uint32 node)
{
    juce::StringArray out;
    const auto nodeText = [node] (juce::uint32 n) { return n == node ? juce::String ("C") : juce::String (n); };
    for (int i = 0; i < router.getNumConnections(); ++i)
    {
        const auto& c = *router.getConnection (i);
        // MIDI connections are left out, so the result compares audio patching alone.
        if ((c.sourceNodeId == node || c.destNodeId == node) && c.sourceChannelIndex != Router::midiChannelIndex)
            out.add (nodeText (c.sourceNodeId) + "." + juce::String (c.sourceChannelIndex) + ">"
                     + nodeText (c.destNodeId) + "." + juce::String (c.destChannelIndex));
    }
    // Sorted because the router's connection order is no part of the check. The expected list is
    // sorted in the same way.
    out.sort (false);
    return out;
}
} // namespace

TEST (ChainSettingsJack, ChainsAddedWithTheHardwarePickersArePatchedFromConsecutiveChannels)
{
    JackDummyServer server;
    // The server must run before the device is opened, and a failed start ends the test here.
    ASSERT_TRUE (server.start (48000, 256, numHardwareChannels, numHardwareChannels)) << server.getError();
    {
        // The rig lives in an inner block so that it is destroyed before the server is stopped.
        ShellModelRig rig;
        rig.player->audioDeviceStopped(); // the server plays it from here on
        ASSERT_NE (server.openDevice (*rig.core, numHardwareChannels, numHardwareChannels), nullptr) << server.getError();
        auto& router = *rig.router;
        // The hardware nodes can be absent or have other channel counts at first. Waiting for 8
        // and 8 matters because the menu ids and the expected patching below depend on them.
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil (
            [&] {
                auto* in = router.getNodeForId (Router::hardwareInputNodeId);
                auto* out = router.getNodeForId (Router::hardwareOutputNodeId);
                return in != nullptr && out != nullptr
                       && in->getProcessor()->getTotalNumOutputChannels() == numHardwareChannels
                       && out->getProcessor()->getTotalNumInputChannels() == numHardwareChannels;
            },
            10000));

        ChainSettingsDialog chainDialog;
        auto& chains = rig.core->getChainManager();
        // The manager is given a pointer to a local dialog, which is destroyed before the rig
        // because it is declared later. The pointer is therefore cleared at the end of the block.
        chains.setSettingsEditor (&chainDialog);
        // A menu id is built from the node's index and not its id, so the index is looked up at
        // the time of use.
        const auto itemFor = [&] (juce::uint32 node, int channel)
        { return Router::encodeMenuItemId (router.indexOfNode (router.getNodeForId (node)), channel); };

        // Three chains fit within the 8 channels. Bass takes inputs 2-3, 4-5 and 6-7 and outputs
        // 0-1, 2-3 and 4-5; Chain takes outputs 2-3, 4-5 and 6-7.
        const std::vector<AddCase> cases {
            { "Bass", 2, 2, 2, 0, { "Bass 1", "Bass 2", "Bass 3" } },
            // Mono in, stereo out: both outputs of every chain are patched.
            { "Chain", 1, 2, -1, 2, { "Chain 1", "Chain 2", "Chain 3" } },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Chains from the previous case are still there, so the new ones are found by counting
            // from here.
            const int chainsBefore = chains.getNumChains();
            juce::StringArray inputMenu;
            juce::String inputLabel, outputLabel;

            rig.prompts.replyDialog ([&] (juce::Component& content)
                                     {
                                         auto& dialog = dynamic_cast<ChainSettingsComp&> (content);
                                         ChainDialogUser user (dialog);
                                         user.typeName (c.name);
                                         user.pickBuses (c.inputs, c.outputs);
                                         auto& panel = dialog.multiChainSelector;
                                         panel.chainCountSlider.setValue (3.0);

                                         // A dismissed menu changes nothing.
                                         rig.prompts.replyMenu (0);
                                         panel.mouseDown (UiTestSupport::mouseEventAt (panel.labelInput, { 5.0f, 5.0f }));
                                         EXPECT_EQ (panel.labelInput.getText(), "Not Selected");
                                         EXPECT_EQ (panel.getInputSource().channel, -1);

                                         // The reply is queued before the press, because the press
                                         // is what opens the menu and takes it.
                                         rig.prompts.replyMenu (c.firstInput < 0 ? Router::notConnectedItemId
                                                                                 : itemFor (Router::hardwareInputNodeId, c.firstInput));
                                         panel.mouseDown (UiTestSupport::mouseEventAt (panel.labelInput, { 5.0f, 5.0f }));
                                         // Read before the next press, after which the last prompt
                                         // would be the output menu.
                                         inputMenu = rig.prompts.getAsked().back().buttons;
                                         rig.prompts.replyMenu (itemFor (Router::hardwareOutputNodeId, c.firstOutput));
                                         panel.mouseDown (UiTestSupport::mouseEventAt (panel.labelOutput, { 5.0f, 5.0f }));

                                         // Copied out because the labels belong to the dialog,
                                         // while the checks run after it has closed.
                                         inputLabel = panel.labelInput.getText();
                                         outputLabel = panel.labelOutput.getText();
                                         return user.confirm();
                                     });
            chains.userAddNewChain();
            EXPECT_EQ (rig.prompts.getNumPending(), 0);

            // The input picker offers the interface's inputs only.
            ASSERT_EQ (inputMenu.size(), 2 + numHardwareChannels) << inputMenu.joinIntoString ("|");
            // The first two entries are not channels, so hardware input n stands at n + 2. The
            // size check above keeps these indices valid.
            EXPECT_EQ (inputMenu[0], "Not Connected");
            EXPECT_EQ (inputMenu[1], "Hardware Inputs");
            EXPECT_EQ (inputMenu[2], router.getHardwareInputName (0));
            EXPECT_EQ (inputLabel, c.firstInput < 0 ? "Not Selected" : router.getHardwareInputName (c.firstInput));
            EXPECT_EQ (outputLabel, router.getHardwareOutputName (c.firstOutput));

            ASSERT_EQ (chains.getNumChains(), chainsBefore + 3);
            for (int k = 0; k < 3; ++k)
            {
                auto* chain = chains.getChain (chainsBefore + k);
                EXPECT_EQ (chain->getName(), c.names[(size_t) k]);

                juce::StringArray expected;
                // An unconnected input gives no entries at all. For the second Bass chain (k = 1)
                // the first channel is 2 + 1 * 2 = 4, giving "1.4>C.0" and "1.5>C.1".
                for (int ch = 0; c.firstInput >= 0 && ch < c.inputs; ++ch)
                    expected.add ("1." + juce::String (c.firstInput + k * c.inputs + ch) + ">C." + juce::String (ch));
                // For the third chain of the mono-in case, output 1 goes to 2 + 2 * 2 + 1 = 7, so
                // the step follows the output width and not the input width.
                for (int ch = 0; ch < c.outputs; ++ch)
                    expected.add ("C." + juce::String (ch) + ">2." + juce::String (c.firstOutput + k * c.outputs + ch));
                expected.sort (false);
                EXPECT_EQ (connectionsOf (router, (juce::uint32) chain->getProcessorId()).joinIntoString (" "),
                           expected.joinIntoString (" "))
                    << chain->getName();

                // The first new chain is skipped, since the chain before it belongs to another
                // round or does not exist.
                if (k > 0)
                {
                    float step = chain->getColour().getHue() - chains.getChain (chainsBefore + k - 1)->getColour().getHue();
                    // Hue runs in a circle from 0 to 1, so a step past the end comes out negative:
                    // 0.98 to 0.03 gives -0.95, and adding 1 gives 0.05.
                    step += step < 0.0f ? 1.0f : 0.0f;
                    EXPECT_NEAR (step, 0.05f, 0.01f) << chain->getName();
                }
            }
        }

        chains.setSettingsEditor (nullptr);
        // The device is closed while its server is still running; the server stops after the rig
        // has gone.
        rig.core->closeAudioDevice();
    }
    server.stop();
}
