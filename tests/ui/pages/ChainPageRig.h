#pragma once

// The chains page on the hosted rig's engine (fake device, blocks rendered
// by the test), with a plug-in window manager and its first view set, the
// program's look, a shared meter updater of the test's own, and helpers to
// build chains of the test plug-ins wired from the hardware inputs to the
// hardware outputs.

#include "engine/chains/ChainManager.h"
#include "engine/ProcessorAddRemoveListener.h"
#include "ui/UiTestSupport.h"
#include "ui/look/VelarionLook.h"
#include "ui/options/MeterUpdater.h"
#include "ui/pages/ChainViewComp.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/shell/AppGlobals.h"
#include "ui/commands/CommandManager.h"
#include "ui/shell/ShellModelRig.h"
#include "library/plugins/PluginSlots.h"

struct ChainPageRig : ShellModelRig
{
    ChainPageRig()
    {
        ProgramSettings::get().setValue (SettingsKeys::OpenPluginWindowWhenAddingPlugin, false);
        meterUpdater = &updater;
        dataModule->addProcessorAddRemoveListener (&windows);
        windows.addNewViewSet (true);
        chains = &core->getChainManager();
        page = std::make_unique<ChainViewComp> (dataModule.get(), chains, &windows);
        page->setSize (1000, 600);
    }

    ~ChainPageRig()
    {
        if (auto* set = windows.getActiveViewSet())
            set->hideAllWindows();
        page.reset();
        dataModule->removeProcessorAddRemoveListener (&windows);
        meterUpdater = nullptr;
        CommandManager::release();
    }

    /** The VST3 test plug-in of that name (of those used here), described
        once; null when it is not built. */
    static const juce::PluginDescription* type (const juce::String& name)
    {
        // Each is a static of its own, made after the framework's count of
        // descriptions, so it goes before that count is checked at exit.
        static const auto wide = describe ("VelarionTestWideEditor");
        static const auto midiOnly = describe ("VelarionTestMidiOnly");
        static const auto latency = describe ("VelarionTestLatency");
        if (name == "VelarionTestWideEditor")
            return wide.get();
        if (name == "VelarionTestMidiOnly")
            return midiOnly.get();
        if (name == "VelarionTestLatency")
            return latency.get();
        return name == "VelarionTestGain" ? gainType() : nullptr;
    }

    static std::unique_ptr<juce::PluginDescription> describe (const juce::String& name)
    {
        juce::AudioPluginFormatManager formats;
        PluginFormatList::addFormatsTo (formats);
        return TestPlugins::describe (formats, PluginFormatList::vst3Index, name);
    }

    /** A new chain, fed from hardware inputs 0 and 1 and (when heard)
        feeding outputs 0 and 1, once the page shows its row. */
    ProcessorChain* addChain (const juce::String& name, bool heard = true)
    {
        auto* chain = chains->createChain (name, {}, false, {}, false);
        const auto id = idOf (chain);
        router->addConnection (Router::hardwareInputNodeId, id, 0, 0, 0);
        router->addConnection (Router::hardwareInputNodeId, id, 1, 1, 0);
        if (heard)
        {
            router->addConnection (id, Router::hardwareOutputNodeId, 0, 0, 0);
            router->addConnection (id, Router::hardwareOutputNodeId, 1, 1, 0);
        }
        waitForRows();
        return chain;
    }

    /** The test plug-in appended to the chain (the gain one at that gain). */
    PluginContainer* addPlugin (ProcessorChain* chain, const juce::String& name = "VelarionTestGain", float gain = 1.0f)
    {
        auto* description = type (name);
        EXPECT_NE (description, nullptr) << name << " is not built";
        if (description == nullptr)
            return nullptr;
        auto* slot = dataModule->getPluginSlots().addPlugin (*description, false, chain);
        EXPECT_NE (slot, nullptr) << name;
        if (slot == nullptr)
            return nullptr;
        chain->addPlugin (slot, -1);
        if (gain != 1.0f)
            TestPlugins::setGain (*slot, gain);
        return slot;
    }

    /** Runs the message loop until the page has a row per chain. */
    void waitForRows()
    {
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil (
            [this] { return container().getNumRows() == chains->getNumChains(); }));
    }

    ChainsContainer& container() { return page->getContainer(); }
    ChainUiComp& row (int index) { return *container().getRow (index); }
    ChainPlugBox& box (int rowIndex, int boxIndex) { return *row (rowIndex).area.getBox (boxIndex); }

    /** The plug-ins of a chain in processing order, by name. */
    static juce::String orderOf (ProcessorChain* chain)
    {
        juce::StringArray names;
        for (int i = 0; i < chain->getNumPlugins(); ++i)
            names.add (chain->getPlugin (i)->getName());
        return names.joinIntoString (" ");
    }

    /** A drop of a box at a point of the target, with the modifier keys held. */
    static void drop (juce::DragAndDropTarget& target, ChainPlugBox& source, juce::Point<int> position,
                      juce::ModifierKeys mods = {})
    {
        juce::ModifierKeys::currentModifiers = mods;
        juce::DragAndDropTarget::SourceDetails details ("chainPlugin", &source, position);
        EXPECT_TRUE (target.isInterestedInDragSource (details));
        target.itemDropped (details);
        juce::ModifierKeys::currentModifiers = {};
    }

    UiTestSupport::ScopedDefaultLook<VelarionLook> look;
    MeterUpdater updater { 12 };
    PluginWindowManager windows { dataModule.get() };
    ChainManager* chains = nullptr;
    std::unique_ptr<ChainViewComp> page;
};
