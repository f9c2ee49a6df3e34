// The chain manager on a router with hardware nodes: chains added through
// the chain settings dialog and patched to the interface, removed (also
// when the chain is gone by the time the removal runs), walked in display
// order, duplicated with their hosted plug-ins, and stored in and restored
// from the project's "Chains" tree.
#include "engine/support/ChainManagerTestSupport.h"
#include "engine/ids/ProjectIds.h"
#include "support/TestHelpers.h"
#include <cmath>
#include <set>
#include <tuple>

namespace
{
using Point = std::tuple<int, int, int, int>; // source node (-1: chain k), channel, destination (-1: chain k), channel

// One run of the dialog: what is entered and what must come out. The size of names is also the
// number of chains expected, and connections needs an entry for each of them, empty when a chain
// has none.
struct AddCase
{
    const char* label;
    // A first input or output of -1 means that nothing is picked in the dialog, so that side stays
    // unconnected.
    int numberOfChains, inputChannels, outputChannels, firstInput, firstOutput;
    std::vector<const char*> names;
    std::vector<std::vector<Point>> connections; // per chain, every connection it has
};

// The distance going forward round the hue circle, from 0 up to 1, so the order of the arguments
// matters. From hue 0.98 to 0.03 the difference is -0.95, and adding 1 gives 0.05.
float hueDistance (juce::Colour a, juce::Colour b)
{
    float d = b.getHue() - a.getHue();
    if (d < 0.0f)
        d += 1.0f;
    return d;
}
} // namespace

// Each case fills in the dialog, confirms it and then checks the new chains against the table:
// name, order, channels, graph node, connections and colour.
TEST (ChainManager, AddedChainsAreNamedColouredAndPatchedFromTheDialog)
{
    // In the connections, node 1 is the hardware input and node 2 the hardware output. Successive
    // chains move on by their own channel count: with outputs from 4 in stereo, chain 2 starts at
    // 4 + 2 x 2 = 8.
    const std::vector<AddCase> cases {
        { "three stereo chains from input 0 to output 4", 3, 2, 2, 0, 4,
          { "Bass 1", "Bass 2", "Bass 3" },
          { { { 1, 0, -1, 0 }, { 1, 1, -1, 1 }, { -1, 0, 2, 4 }, { -1, 1, 2, 5 } },
            { { 1, 2, -1, 0 }, { 1, 3, -1, 1 }, { -1, 0, 2, 6 }, { -1, 1, 2, 7 } },
            { { 1, 4, -1, 0 }, { 1, 5, -1, 1 }, { -1, 0, 2, 8 }, { -1, 1, 2, 9 } } } },
        { "inputs left unconnected", 2, 2, 2, -1, 0,
          { "Bass 1", "Bass 2" },
          { { { -1, 0, 2, 0 }, { -1, 1, 2, 1 } }, { { -1, 0, 2, 2 }, { -1, 1, 2, 3 } } } },
        // Outputs follow the output bus, not the input bus.
        { "mono in, stereo out", 2, 1, 2, 0, 0,
          { "Bass 1", "Bass 2" },
          { { { 1, 0, -1, 0 }, { -1, 0, 2, 0 }, { -1, 1, 2, 1 } },
            { { 1, 1, -1, 0 }, { -1, 0, 2, 2 }, { -1, 1, 2, 3 } } } },
        { "a single chain keeps the name alone", 1, 2, 2, -1, -1, { "Bass" }, { {} } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // A new rig per case, so that the chain and connection counts start from zero.
        ChainRig rig;

        // The function is queued now and called when the dialog opens inside userAddNewChain. That
        // is still within this pass of the loop, so holding the case by reference is fine.
        rig.prompts.replyDialog ([&c] (juce::Component& content)
                                 {
                                     // The cast to a reference throws if some other component is
                                     // shown, so a wrong dialog cannot pass unnoticed.
                                     auto& dialog = dynamic_cast<ChainSettingsComp&> (content);
                                     EXPECT_TRUE (dialog.multiChainSelector.isVisible());
                                     EXPECT_EQ (dialog.nameEditor.getText(), "Chain");
                                     ChainDialogUser user (dialog);
                                     user.typeName ("Bass");
                                     user.pickBuses (c.inputChannels, c.outputChannels);
                                     // The count is set before the first channels are selected, as
                                     // each selection is made for the number of chains in force.
                                     dialog.multiChainSelector.chainCountSlider.setValue (c.numberOfChains);
                                     if (c.firstInput >= 0)
                                         dialog.multiChainSelector.setSelection (true, { 1, c.firstInput }, "In");
                                     if (c.firstOutput >= 0)
                                         dialog.multiChainSelector.setSelection (false, { 2, c.firstOutput }, "Out");
                                     return user.confirm();
                                 });
        rig.manager.userAddNewChain();

        // An assertion, not an expectation, because the loop below uses the chain's index to look
        // into the table.
        ASSERT_EQ (rig.manager.getNumChains(), (int) c.names.size());
        EXPECT_EQ (rig.listener.chainsAdded.size(), c.names.size());

        int expectedConnections = 0;
        for (int k = 0; k < rig.manager.getNumChains(); ++k)
        {
            auto* chain = rig.manager.getChain (k);
            const auto id = (juce::uint32) chain->getProcessorId();
            EXPECT_EQ (chain->getName(), c.names[(size_t) k]);
            EXPECT_EQ (chain->getOrderIndex(), k);
            EXPECT_EQ (chain->getTotalNumInputChannels(), c.inputChannels);
            EXPECT_EQ (chain->getTotalNumOutputChannels(), c.outputChannels);
            EXPECT_NE (rig.router.getNodeForId (id), nullptr);

            // A -1 in the table is replaced by this chain's own node id, which is not known until
            // the chain exists.
            for (auto [src, srcCh, dst, dstCh] : c.connections[(size_t) k])
                EXPECT_TRUE (rig.isConnected (src < 0 ? id : (juce::uint32) src, srcCh, dst < 0 ? id : (juce::uint32) dst,
                                              dstCh))
                    << chain->getName() << ": " << src << "." << srcCh << " -> " << dst << "." << dstCh;
            // Checking the listed connections cannot reveal extra ones. Their sum, compared with
            // the router's total after the loop, does.
            expectedConnections += (int) c.connections[(size_t) k].size();

            if (k > 0)
            {
                // Neighbouring chains lie 0.05 apart in hue. The tolerance is needed because a
                // JUCE colour holds 8 bits per channel, so the hue read back is slightly rounded.
                EXPECT_NEAR (hueDistance (rig.manager.getChain (k - 1)->getColour(), chain->getColour()), 0.05f, 0.01f);
            }
        }
        EXPECT_EQ (rig.router.getNumConnections(), expectedConnections);
    }
}

TEST (ChainManager, ACancelledDialogAddsNothing)
{
    ChainRig rig;
    rig.prompts.replyDialog ([] (juce::Component&) { return 0; });
    rig.manager.userAddNewChain();
    EXPECT_EQ (rig.manager.getNumChains(), 0);
    // The two nodes left are the hardware input and output that the rig starts with.
    EXPECT_EQ (rig.router.getNumNodes(), 2);
}

// Makes five chains in a row and checks that no id is used twice and that the router knows each
// chain under its own id.
TEST (ChainManager, NewChainsGetFreeIdsAndJoinTheGraph)
{
    ChainRig rig;
    std::set<int> ids;
    for (int i = 0; i < 5; ++i)
    {
        auto* chain = rig.chain ("C" + juce::String (i));
        EXPECT_GE (chain->getProcessorId(), ProcessorIdAllocator::firstProcessorId);
        EXPECT_EQ (rig.router.getNodeForId ((juce::uint32) chain->getProcessorId())->getProcessor(), chain);
        // A set drops duplicates, so a repeated id would leave fewer than five entries.
        ids.insert (chain->getProcessorId());
    }
    EXPECT_EQ (ids.size(), 5u);
    EXPECT_EQ (rig.listener.added.size(), 5u);
}

// Removes the middle one of three chains, first refusing and then agreeing, so that both the
// question and the closing of the gap are tested.
TEST (ChainManager, RemovalAsksRenumbersAndTellsListeners)
{
    ChainRig rig;
    auto* a = rig.chain ("A");
    auto* b = rig.chain ("B");
    auto* c = rig.chain ("C");
    // The id is taken now because b must not be used once the chain has been removed.
    const auto bId = (juce::uint32) b->getProcessorId();

    rig.prompts.replyAlert (0); // "No"
    rig.manager.removeChain (b, true);
    EXPECT_EQ (rig.manager.getNumChains(), 3);
    EXPECT_EQ (rig.prompts.getAsked().back().title, "Remove the signal chain B?");
    EXPECT_EQ (rig.prompts.getAsked().back().message, "Do you want to remove B from the project?");

    rig.prompts.replyAlert (1); // "Yes"
    rig.manager.removeChain (b, true);
    ASSERT_EQ (rig.manager.getNumChains(), 2);
    EXPECT_EQ (rig.manager.getChain (0), a);
    EXPECT_EQ (rig.manager.getChain (1), c);
    EXPECT_EQ (a->getOrderIndex(), 0);
    // C had order index 2 and moves down to 1, so the indices stay without gaps.
    EXPECT_EQ (c->getOrderIndex(), 1);
    EXPECT_EQ (rig.router.getNodeForId (bId), nullptr);
    // The listener has heard of one removal in total, so the attempt answered with "No" did not
    // notify it.
    EXPECT_EQ (rig.listener.removed.size(), 1u);
}

TEST (ChainManager, AChainThatGoesDuringThePauseIsOnlyTakenOffTheList)
{
    ChainRig rig;
    auto* a = rig.chain ("A");
    auto* b = rig.chain ("B");
    const auto bId = (juce::uint32) b->getProcessorId();
    // The weak reference becomes null when the chain is deleted, which lets both the manager and
    // this test find out without touching a dead object.
    juce::WeakReference<ProcessorChain> bRef (b);

    // Something else deletes the chain while the removal lets the message loop run.
    juce::MessageManager::callAsync ([&rig, bId]
                                     {
                                         // Posted calls wait until the message loop runs, so this
                                         // happens inside removeChain below and not here. The id
                                         // is captured, not the pointer.
                                         rig.router.removeNode (bId);
                                         rig.router.rebuildRenderingOrder();
                                     });
    rig.manager.removeChain (bRef, false);

    // If the chain were still alive here, the case this test is about would not have taken place,
    // so the checks below would mean nothing.
    ASSERT_EQ (bRef.get(), nullptr) << "the fixture did not delete the chain during the pause";
    ASSERT_EQ (rig.manager.getNumChains(), 1);
    EXPECT_EQ (rig.manager.getChain (0), a);
    // Listeners were told before the pause, while the chain still existed.
    ASSERT_EQ (rig.listener.removed.size(), 1u);
    // The chain no longer exists; its old address is only compared, never followed.
    EXPECT_EQ (rig.listener.removed.front(), static_cast<VrProcessorBase*> (b));
}

// Sets a display order that differs from the order of creation, which shows that stepping goes by
// order index but wrapping goes by place in the list.
TEST (ChainManager, NextAndPreviousFollowTheOrderAndWrap)
{
    ChainRig rig;
    EXPECT_EQ (rig.manager.getNextChain (nullptr), nullptr);

    auto* a = rig.chain ("A");
    // With one chain the next one is that chain itself, not null.
    EXPECT_EQ (rig.manager.getNextChain (a), a);

    auto* b = rig.chain ("B");
    auto* c = rig.chain ("C");
    // Display order C, A, B.
    c->setOrderIndex (0);
    a->setOrderIndex (1);
    b->setOrderIndex (2);

    EXPECT_EQ (rig.manager.getNextChain (c), a);
    EXPECT_EQ (rig.manager.getNextChain (a), b);
    // Stepping on from the last displayed chain gives A, which was created first, although C is
    // displayed first.
    EXPECT_EQ (rig.manager.getNextChain (b), a) << "past the last: the first of the list";
    EXPECT_EQ (rig.manager.getPreviousChain (a), c);
    // C comes first on display but is also the last in the list, so wrapping backwards gives C
    // itself.
    EXPECT_EQ (rig.manager.getPreviousChain (c), c) << "before the first: the last of the list";
}

TEST (ChainManager, DuplicateLoadsNewInstancesWithTheSameSettings)
{
    ChainRig rig;
    const int vst3 = PluginFormatList::vst3Index;
    // The duplicate gets new instances of the plug-ins, which the rig has to be able to find.
    rig.know (vst3, "VelarionTestGain");
    rig.know (vst3, "VelarionTestLatency");

    auto* vocals = rig.chain ("Vocals");
    auto* gain = rig.addSlot (*vocals, vst3, "VelarionTestGain");
    auto* latency = rig.addSlot (*vocals, vst3, "VelarionTestLatency");
    ASSERT_NE (latency, nullptr);
    setGain (*gain, 0.25f);
    // Two separate gains are set: 0.25 on the plug-in's own parameter and 0.5 on the slot around
    // it. The copy must carry both.
    gain->setOutputGain (0.5f);
    vocals->setManualDelayMs (10.0f);
    vocals->setDelayMode (ProcessorChain::manualDelay);

    rig.manager.duplicateChain (vocals);

    ASSERT_EQ (rig.manager.getNumChains(), 2);
    auto* copy = rig.manager.getChain (1);
    EXPECT_EQ (copy->getName(), "VocalsCopy");
    EXPECT_NE (copy->getProcessorId(), vocals->getProcessorId());
    EXPECT_EQ (copy->getOrderIndex(), 1);
    ASSERT_EQ (copy->getNumPlugins(), 2);

    for (int i = 0; i < 2; ++i)
    {
        EXPECT_NE (copy->getPlugin (i), vocals->getPlugin (i));
        EXPECT_NE (copy->getPlugin (i)->getProcessorId(), vocals->getPlugin (i)->getProcessorId());
        // Chains and slots draw on the same ids, so a slot of the copy must not collide with the
        // original chain either.
        EXPECT_NE (copy->getPlugin (i)->getProcessorId(), vocals->getProcessorId());
        EXPECT_EQ (copy->getPlugin (i)->getPluginIdentifier(),
                   vocals->getPlugin (i)->getPluginIdentifier());
    }
    EXPECT_NEAR (gainOf (*copy->getPlugin (0)), 0.25f, 1.0e-6f);
    EXPECT_FLOAT_EQ (copy->getPlugin (0)->getOutputGain(), 0.5f);
    EXPECT_EQ (copy->getDelayMode(), ProcessorChain::manualDelay);
    EXPECT_EQ (copy->getLatencySamples(), vocals->getLatencySamples());
    // 441 samples from the latency plug-in and 480 from the manual delay, 10 ms at 48 samples
    // each, make 921.
    EXPECT_EQ (copy->getLatencySamples(), 441 + 480);
}

// Writes two chains to a tree, lets the rig go and reads the tree into a new one. Unlike a
// duplicate or a chain file, a project must bring back the very same ids, as they are free in the
// new rig.
TEST (ChainManager, ProjectChainsComeBackWithTheirIdsOrderAndPlugins)
{
    // The tree and the id lists are declared outside the block because they have to outlive the
    // first rig.
    juce::ValueTree chainsTree (ProjectIds::Chains);
    std::vector<int> chainIds, slotIds;
    const int vst3 = PluginFormatList::vst3Index;

    {
        ChainRig rig;
        rig.know (vst3, "VelarionTestGain");
        auto* first = rig.chain ("Keys");
        auto* second = rig.chain ("Drums");
        // The order indices run against the order of creation, so the list position and the
        // display order can be checked separately.
        first->setOrderIndex (1);
        second->setOrderIndex (0);
        setGain (*rig.addSlot (*first, vst3, "VelarionTestGain"), 0.75f);
        rig.addSlot (*second, vst3, "VelarionTestGain");
        rig.addSlot (*second, vst3, "VelarionTestGain");
        second->setTimeAlignGroup (3);
        second->setDelayMode (ProcessorChain::groupAlignedDelay);

        for (auto* chain : { first, second })
        {
            // The ids are collected chain by chain: slotIds holds the Keys slot at 0 and the two
            // Drums slots at 1 and 2.
            chainIds.push_back (chain->getProcessorId());
            for (int i = 0; i < chain->getNumPlugins(); ++i)
                slotIds.push_back (chain->getPlugin (i)->getProcessorId());
        }

        rig.manager.writeToValueTree (chainsTree);
    }

    ASSERT_EQ (chainsTree.getNumChildren(), 2);
    EXPECT_TRUE (chainsTree.getChild (0).hasType (ProjectIds::Chain));
    EXPECT_TRUE (chainsTree.getChild (1).hasType (ProjectIds::Chain));

    // A new rig, as after a restart.
    ChainRig rig;
    // What the first rig knew about plug-ins is not in the tree, so the new one has to be told
    // again.
    rig.know (vst3, "VelarionTestGain");
    rig.manager.readFromValueTree (chainsTree);

    ASSERT_EQ (rig.manager.getNumChains(), 2);
    auto* keys = rig.manager.getChain (0);
    auto* drums = rig.manager.getChain (1);
    EXPECT_EQ (keys->getName(), "Keys");
    EXPECT_EQ (drums->getName(), "Drums");
    EXPECT_EQ (keys->getOrderIndex(), 1);
    EXPECT_EQ (drums->getOrderIndex(), 0);
    EXPECT_EQ (keys->getProcessorId(), chainIds[0]);
    EXPECT_EQ (drums->getProcessorId(), chainIds[1]);
    EXPECT_EQ (rig.router.getNodeForId ((juce::uint32) chainIds[0])->getProcessor(), keys);

    ASSERT_EQ (keys->getNumPlugins(), 1);
    ASSERT_EQ (drums->getNumPlugins(), 2);
    EXPECT_EQ (keys->getPlugin (0)->getProcessorId(), slotIds[0]);
    EXPECT_EQ (drums->getPlugin (0)->getProcessorId(), slotIds[1]);
    EXPECT_EQ (drums->getPlugin (1)->getProcessorId(), slotIds[2]);
    EXPECT_NEAR (gainOf (*keys->getPlugin (0)), 0.75f, 1.0e-6f);
    EXPECT_EQ (drums->getTimeAlignGroup(), 3);
    EXPECT_EQ (drums->getDelayMode(), ProcessorChain::groupAlignedDelay);

    // An empty or invalid tree adds nothing.
    rig.manager.readFromValueTree (juce::ValueTree (ProjectIds::Chains));
    rig.manager.readFromValueTree ({});
    // Still the two chains read before: neither call added one or removed the existing ones.
    EXPECT_EQ (rig.manager.getNumChains(), 2);
}

// Reads a stored chain while its original still holds the id. The newcomer has to take another id,
// and the router must still lead from the old id to the old chain.
TEST (ChainManager, AStoredIdThatIsTakenIsNotTakenFromItsOwner)
{
    ChainRig rig;
    auto* existing = rig.chain ("Existing");
    juce::ValueTree chainsTree (ProjectIds::Chains);
    rig.manager.writeToValueTree (chainsTree);

    // Reading the same chain again while it is still there.
    rig.manager.readFromValueTree (chainsTree);
    ASSERT_EQ (rig.manager.getNumChains(), 2);
    auto* second = rig.manager.getChain (1);
    EXPECT_NE (second->getProcessorId(), existing->getProcessorId());
    EXPECT_EQ (rig.router.getNodeForId ((juce::uint32) existing->getProcessorId())->getProcessor(), existing);
    EXPECT_EQ (rig.router.getNodeForId ((juce::uint32) second->getProcessorId())->getProcessor(), second);
}

// Puts a chain with latency and one without into the same group and aligns them, then clears the
// listening flags on slots in two different chains.
TEST (ChainManager, GroupAlignmentAndClearingListenFlags)
{
    ChainRig rig;
    const int vst3 = PluginFormatList::vst3Index;
    auto* longChain = rig.chain ("Long");
    auto* shortChain = rig.chain ("Short");
    auto* other = rig.chain ("Other");
    auto* latencySlot = rig.addSlot (*longChain, vst3, "VelarionTestLatency");
    auto* gainSlot = rig.addSlot (*shortChain, vst3, "VelarionTestGain");

    for (auto* chain : { longChain, shortChain })
    {
        chain->setTimeAlignGroup (2);
        chain->setDelayMode (ProcessorChain::groupAlignedDelay);
    }
    other->setTimeAlignGroup (2); // not in group mode: neither counted nor changed

    rig.manager.alignGroupLatency (2);
    EXPECT_EQ (longChain->getDelaySamples(), 0);
    // The slowest chain of the group has 441 samples of latency and the short one none, so the
    // short one is delayed by 441 - 0 = 441 and the slowest by nothing.
    EXPECT_EQ (shortChain->getDelaySamples(), 441);
    // The delay counts towards the latency a chain reports, so both chains of the group now report
    // the same.
    EXPECT_EQ (shortChain->getLatencySamples(), 441);
    EXPECT_EQ (other->getDelaySamples(), 0);

    latencySlot->setListeningFlag (true);
    gainSlot->setListeningFlag (true);
    rig.manager.clearAllListening();
    EXPECT_FALSE (latencySlot->isListening());
    EXPECT_FALSE (gainSlot->isListening());
}

// Goes through the settings item three ways: menu dismissed, dialog edited but cancelled, and the
// same edits confirmed. Only the last may change the chain.
TEST (ChainManager, SettingsFromTheMenuChangeTheChainOnlyWhenConfirmed)
{
    ChainRig rig;
    auto* chain = rig.chain ("A");
    // Group 5 and mode 2 are set first so that the end of the test can tell whether the values
    // typed into the hidden panel, group 9 and time alignment, got through.
    chain->setTimeAlignGroup (5);
    chain->setDelayMode (2);
    // Builds the function that plays the user. It makes the same edits whatever the result, so the
    // cancelled and the confirmed run differ in nothing but how the dialog is closed.
    const auto rename = [] (int result)
    {
        // The result is captured by value because the inner function is called after this outer
        // one has returned.
        return [result] (juce::Component& content)
        {
            auto& dialog = dynamic_cast<ChainSettingsComp&> (content);
            EXPECT_FALSE (dialog.multiChainSelector.isVisible());
            EXPECT_EQ (dialog.nameEditor.getText(), "A");
            ChainDialogUser user (dialog);
            user.typeName ("Lead");
            dialog.mainBusLink.setToggleState (false, juce::dontSendNotification);
            // The synchronous notification lets the dialog react to the new choice before it is
            // confirmed a few lines further on.
            dialog.comboMainOutput.setSelectedId (4, juce::sendNotificationSync);
            // The hidden multi-chain panel never reaches the chain.
            dialog.multiChainSelector.buttonTimeAlign.setToggleState (true, juce::dontSendNotification);
            dialog.multiChainSelector.groupIdSlider.setValue (9);
            if (result == 1)
                return user.confirm();
            return result;
        };
    };

    // No dialog reply is queued for this call, as a dismissed menu must not open the settings.
    rig.manager.performChainMenuItem (chain, 0); // dismissed
    rig.prompts.replyDialog (rename (0));
    rig.manager.performChainMenuItem (chain, ChainManager::settingsItem);
    EXPECT_EQ (chain->getName(), "A");
    // The output was set to 4 in the dialog, but the chain keeps its 2 channels after the cancel.
    EXPECT_EQ (chain->getTotalNumOutputChannels(), 2);

    rig.prompts.replyDialog (rename (1));
    rig.manager.performChainMenuItem (chain, ChainManager::settingsItem);
    EXPECT_EQ (chain->getName(), "Lead");
    EXPECT_EQ (chain->getTotalNumOutputChannels(), 4);
    EXPECT_EQ (chain->getDelayMode(), 2);
    EXPECT_EQ (chain->getTimeAlignGroup(), 5);
    EXPECT_EQ (rig.prompts.getNumPending(), 0);
}
