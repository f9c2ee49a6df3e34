// Controllers driving a whole rig: a data module with its audio core, chains
// and hosted test plug-ins.  Controls are moved as incoming messages would
// move them; the hosted parameters, the processors' gains and flags follow,
// and the feedback values come back to the controller.
#include "ControlTestDoubles.h"
#include "support/HostedRig.h"
#include "control/maps/ControllerMapPresetList.h"
#include "control/program/ProgramActionControl.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/ControllableIds.h"
#include "engine/player/GraphProcessor.h"
#include "engine/routing/Router.h"
#include "plugins/TestPlugins.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "engine/ListenSoloMute.h"
#include <gtest/gtest.h>

namespace
{
using Id = ProcessorParameterId;

class ControllerRig : public ::testing::Test, protected HostedRig
{
protected:
    void SetUp() override
    {
        ASSERT_NE (gainType(), nullptr) << "the gain test plug-in is not built";
        start();

        manager = dataModule->getControllerManager();
        TestController::registerWith (*manager);
        desk = new TestController (*dataModule);
        desk->setName ("Desk");
        for (int i = 0; i < 6; ++i)
            desk->createControl (VrControl::knob);
        manager->getControllers().add (desk);
        map = manager->getActiveMap();
    }

    void TearDown() override { stop(); }

    ProcessorChain* addChain (const juce::String& name, int plugins)
    {
        auto* chain = core->getChainManager().createChain (name, {}, false, {}, false);
        for (int i = 0; i < plugins; ++i)
            addGain (chain);
        return chain;
    }

    static int gainIndex (PluginContainer* plugin)
    {
        auto* parameter = TestPlugins::findParameter (*plugin->getPlugin(), "Gain");
        EXPECT_NE (parameter, nullptr);
        return parameter != nullptr ? parameter->getParameterIndex() : 0;
    }
    static float gainOf (PluginContainer* p) { return p->getParameter (gainIndex (p)); }

    VrControl* control (int index) const { return desk->getControls()[index]; }

    ControlAssignment* bind (int controlIndex, VrProcessorBase* processor, int parameterId)
    {
        auto* assignment = map->addAssignment (control (controlIndex), processor->getControllableId(), parameterId);
        EXPECT_NE (assignment, nullptr);
        return assignment;
    }

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    ControllerManager* manager = nullptr;
    TestController* desk = nullptr;
    ControllerMap* map = nullptr;
};
} // namespace

TEST_F (ControllerRig, ControlsDriveHostedParametersAndGetFeedback)
{
    auto* solo = addGain();
    ASSERT_NE (solo, nullptr);
    const int gain = gainIndex (solo);
    bind (0, solo, gain);
    bind (1, solo, gain); // a second control on the same parameter
    desk->sent.clear();

    desk->move (0, 0.25f);
    EXPECT_NEAR (gainOf (solo), 0.25f, 1.0e-6f);
    EXPECT_NEAR (desk->lastSent (control (1)), 0.25f, 1.0e-6f);
    EXPECT_EQ (desk->lastSent (control (0)), -1.0f); // no echo to the moving control

    // A change made on the plug-in itself reaches both controls.
    desk->sent.clear();
    TestPlugins::findParameter (*solo->getPlugin(), "Gain")->setValueNotifyingHost (0.8f);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
        return std::abs (desk->lastSent (control (0)) - 0.8f) < 1.0e-4f
               && std::abs (desk->lastSent (control (1)) - 0.8f) < 1.0e-4f;
    }));
}

TEST_F (ControllerRig, ControlsDriveProcessorGainsAndFlags)
{
    auto* chain = addChain ("Strings", 1);
    auto* solo = addGain();
    ASSERT_NE (solo, nullptr);

    bind (0, chain, Id::outputGain);
    bind (1, chain, Id::outputGain);
    control (2)->getTransform().toggle = true; // a button that flips the flag
    bind (2, solo, Id::bypassProcessing);
    bind (3, solo, Id::bypassProcessing);
    bind (4, solo, Id::inputGain)->getTransform().relative = true;
    desk->sent.clear();

    // Output gain: the control value is the gain x 0.25; the processor's
    // values go back to its controls when its feedback is refreshed (as on
    // selection).
    desk->move (0, 0.5f);
    EXPECT_NEAR (chain->getOutputGain(), 2.0f, 1.0e-6f);
    chain->refreshControlFeedback();
    EXPECT_NEAR (desk->lastSent (control (0)), 0.5f, 1.0e-6f);
    EXPECT_NEAR (desk->lastSent (control (1)), 0.5f, 1.0e-6f);

    // Bypass flips on each press, not on release.
    desk->move (2, 1.0f);
    EXPECT_TRUE (solo->isBypassed());
    desk->move (2, 0.0f);
    EXPECT_TRUE (solo->isBypassed());
    desk->move (2, 1.0f);
    EXPECT_FALSE (solo->isBypassed());

    // Set from elsewhere with feedback, the flag reaches both its controls.
    solo->setBypassed (true, true);
    EXPECT_EQ (desk->lastSent (control (2)), 1.0f);
    EXPECT_EQ (desk->lastSent (control (3)), 1.0f);
    desk->move (2, 1.0f);
    EXPECT_FALSE (solo->isBypassed());

    // A relative control stops at the ends of the gain range (0 to 4).
    for (float input : { 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f })
    {
        desk->move (4, input);
        EXPECT_LE (solo->getInputGain(), 4.0f);
    }
    EXPECT_NEAR (solo->getInputGain(), 4.0f, 1.0e-6f);
    for (float input : { 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f })
    {
        desk->move (4, input);
        EXPECT_GE (solo->getInputGain(), 0.0f);
    }
    EXPECT_NEAR (solo->getInputGain(), 0.0f, 1.0e-6f);

    // Switching to an empty map leaves the controls driving nothing.
    auto* empty = manager->getMaps().add (new ControllerMap (*dataModule));
    manager->setActiveMap (empty);
    desk->move (0, 0.1f);
    EXPECT_NEAR (chain->getOutputGain(), 2.0f, 1.0e-6f);
    manager->setActiveMap (map);
    desk->move (0, 0.1f);
    EXPECT_NEAR (chain->getOutputGain(), 0.4f, 1.0e-6f);
}

// A preset made from one instance of a plug-in gives another instance the
// same controls, parameters, transforms and select mode; a preset of another
// type only clears.
TEST_F (ControllerRig, PresetsCarryAMappingToAnotherInstanceOfTheSameType)
{
    auto* first = addGain();
    auto* second = addGain();
    auto* chain = addChain ("Bus", 0);
    ASSERT_NE (second, nullptr);
    const int gain = gainIndex (first);
    bind (0, first, gain)->getTransform().expCurve = true;
    bind (1, first, Id::bypassProcessing);
    map->setSelectMode (first->getControllableId(), true, true);
    bind (2, second, Id::audioMute); // replaced by the preset
    bind (3, chain, Id::outputGain);

    prompts.replyName ("Gain Strip");
    desk->createMapPreset (first->getControllableId(), map);
    auto& presets = desk->getPresetList();
    ASSERT_EQ (presets.getNumPresets(), 1);
    EXPECT_EQ (presets.getPreset (0)->typeId, first->getControllableTypeId());

    presets.setControllable (second->getControllableId());
    EXPECT_EQ (presets.getControllableType(), second->getControllableTypeId());
    presets.applyPreset (0);
    const auto applied = map->getAssignmentsFor (second->getControllableId());
    ASSERT_EQ (applied.size(), 2);
    EXPECT_EQ (applied[0]->getControl(), control (0));
    EXPECT_EQ (applied[0]->getParameterId(), gain);
    EXPECT_TRUE (applied[0]->getTransform().expCurve);
    EXPECT_TRUE (applied[0]->getTransform().selectMode);
    EXPECT_EQ (applied[1]->getParameterId(), (int) Id::bypassProcessing);
    EXPECT_TRUE (map->getSelectMode (second->getControllableId()));

    // Select mode: the knob drives only the selected instance.
    dataModule->getListenSoloMute().selectProcessor (second);
    desk->move (0, 0.5f);
    EXPECT_NEAR (gainOf (second), 0.25f, 1.0e-6f);
    EXPECT_NEAR (gainOf (first), 1.0f, 1.0e-6f); // the test plug-in starts at 1

    // Storing under the same name replaces the preset, whatever its type.
    prompts.replyName ("Gain Strip");
    desk->createMapPreset (chain->getControllableId(), map);
    ASSERT_EQ (presets.getNumPresets(), 1);
    EXPECT_EQ (presets.getPreset (0)->typeId, "ProcessorChain");

    // Applied to a plug-in, the chain's preset only clears.
    presets.applyPreset (0);
    EXPECT_TRUE (map->getAssignmentsFor (second->getControllableId()).isEmpty());
    EXPECT_EQ (prompts.getNumPending(), 0);
}

TEST_F (ControllerRig, ACopyToAllChainsGivesEachTheSameControlsWithSelectMode)
{
    auto* a = addChain ("A", 0);
    auto* b = addChain ("B", 0);
    auto* c = addChain ("C", 0);
    bind (0, a, Id::outputGain)->getTransform().reverse = true;
    bind (1, a, Id::audioMute);
    bind (2, a, Id::inputGain);
    bind (3, b, Id::enableProcessing);

    map->applyToAllOfSameType (a->getControllableId());
    for (auto* chain : { a, b, c })
    {
        const auto id = chain->getControllableId();
        SCOPED_TRACE (id.toStdString());
        const auto list = map->getAssignmentsFor (id);
        ASSERT_EQ (list.size(), 3);
        EXPECT_EQ (list[0]->getControl(), control (0));
        EXPECT_EQ (list[2]->getParameterId(), (int) Id::inputGain);
        EXPECT_TRUE (map->getSelectMode (id));
        for (auto* assignment : list)
            EXPECT_TRUE (assignment->getTransform().selectMode);
        EXPECT_EQ (list[0]->getTransform().reverse, chain == a); // transforms are not copied
    }

    // The knob drives whichever chain is selected.
    dataModule->getListenSoloMute().selectProcessor (c);
    desk->move (2, 0.5f);
    EXPECT_NEAR (c->getInputGain(), 2.0f, 1.0e-6f);
    EXPECT_NEAR (b->getInputGain(), 1.0f, 1.0e-6f);
}

TEST_F (ControllerRig, ParameterTreeListsCommandsThenChainsWithTheirPluginsThenOtherPlugins)
{
    juce::ApplicationCommandManager commands;
    ProgramActionControl actions (commands, nullptr, manager);
    auto* solo = addGain();
    auto* chain = addChain ("Strings", 2);
    ASSERT_NE (solo, nullptr);

    using namespace ControllableIds;
    const auto tree = manager->createParameterTree();
    EXPECT_EQ (tree.getType(), ControlParameterList);
    ASSERT_EQ (tree.getNumChildren(), 2);
    EXPECT_EQ (tree.getChild (0).getType(), ProgramActionsTree);
    EXPECT_EQ (tree.getChild (0)[ctrl_ParameterName].toString(), "Velarion Commands");
    EXPECT_EQ (tree.getChild (0)[ctrl_ControllableId].toString(), "ProgramActions");
    const auto plugins = tree.getChild (1);
    EXPECT_EQ (plugins.getType(), PluginTree);
    EXPECT_EQ (plugins[ctrl_ParameterName].toString(), "Plugins");

    ASSERT_EQ (plugins.getNumChildren(), 2);
    const auto chainNode = plugins.getChild (0);
    EXPECT_EQ (chainNode[ctrl_ControllableId].toString(), chain->getControllableId());
    EXPECT_EQ ((int) chainNode[ctrl_ParameterId], -1);
    EXPECT_TRUE ((bool) chainNode[ctrl_isProcessor]);
    ASSERT_EQ (chainNode.getNumChildren(), 3); // its own group, then its two plug-ins
    EXPECT_FALSE (chainNode.getChild (0).hasProperty (ctrl_isProcessor));
    EXPECT_EQ (chainNode.getChild (1)[ctrl_ControllableId].toString(), chain->getPlugin (0)->getControllableId());
    EXPECT_EQ (chainNode.getChild (2)[ctrl_ControllableId].toString(), chain->getPlugin (1)->getControllableId());
    EXPECT_EQ (plugins.getChild (1)[ctrl_ControllableId].toString(), solo->getControllableId());
    EXPECT_EQ (plugins.getChild (1)[ctrl_ParameterName].toString(), solo->getName());

    // Every one of them is found by its id.
    EXPECT_EQ (manager->findControllableById ("ProgramActions"), &actions);
    EXPECT_EQ (manager->findControllableById (chain->getControllableId()), chain);
    EXPECT_EQ (manager->findControllableById (chain->getPlugin (1)->getControllableId()), chain->getPlugin (1));
    EXPECT_EQ (manager->findControllableById (solo->getControllableId()), solo);
    EXPECT_EQ (manager->findControllableById ("Processor1"), nullptr);
}

TEST_F (ControllerRig, ClosingTheRigLeavesOnlyTheDefaultMap)
{
    auto* solo = addGain();
    ASSERT_NE (solo, nullptr);
    bind (0, solo, Id::outputGain);
    manager->getMaps().add (new ControllerMap (*dataModule));

    dataModule->removeAllProcessors();
    EXPECT_TRUE (manager->getControllers().isEmpty());
    ASSERT_EQ (manager->getMaps().size(), 1);
    EXPECT_EQ (manager->getActiveMap(), manager->getMaps()[0]);
    EXPECT_EQ (manager->getActiveMap()->getName(), "Default Controller Map");
    EXPECT_TRUE (manager->getActiveMap()->getAssignments().isEmpty());
}

// Touching a hosted parameter makes it the "Touch'n Turn" target: the
// control bound to that program action then drives it and shows its value.
TEST_F (ControllerRig, TouchAndTurnDrivesTheLastTouchedHostedParameter)
{
    juce::ApplicationCommandManager commands;
    ProgramActionControl actions (commands, nullptr, manager);
    auto* solo = addGain();
    ASSERT_NE (solo, nullptr);
    ASSERT_NE (map->addAssignment (control (5), "ProgramActions", ProgramActionControl::touchAndTurnId), nullptr);

    auto* parameter = TestPlugins::findParameter (*solo->getPlugin(), "Gain");
    parameter->beginChangeGesture();
    parameter->endChangeGesture();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return manager->getTouchAndTurnTarget() == solo; }));
    EXPECT_EQ (manager->getTouchAndTurnParameterId(), gainIndex (solo));
    EXPECT_NEAR (desk->lastSent (control (5)), 1.0f, 1.0e-6f); // the gain's value when touched

    desk->move (5, 0.3f);
    EXPECT_NEAR (gainOf (solo), 0.3f, 1.0e-6f);
    EXPECT_NEAR (desk->lastSent (control (5)), 0.3f, 1.0e-6f);
}
