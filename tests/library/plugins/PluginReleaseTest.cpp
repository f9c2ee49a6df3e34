// Hosted plug-ins are switched off (released) before they are deleted, and
// only when they are on: on removal, with their chain, when the project
// closes and when the program ends.  The VST2 copies of the test plug-ins
// record every switch-off, since JUCE's VST2 wrapper passes each one on as a
// release (its VST3 wrapper releases once more by itself on termination, so
// the VST3 copies cannot show a missing or a second release).  Plug-ins that
// check their state stop on a switch-off of a plug-in that is off, and
// complain when they are deleted while on.
#include "library/plugins/PluginSlots.h"
#include "library/project/ProjectTestRig.h"
#include "support/ScriptedPrompts.h"
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace
{
/** The faults in the VST2 plug-ins' records of events: a release of a
    plug-in that was not prepared (a second release, or one before any
    preparation), a deletion while prepared, an instance never deleted.
    (An instance number counts again from 1 when its file is loaded again,
    once the instances before have gone: a record starts at "created".) */
juce::StringArray releaseFaults (const std::vector<TestPlugins::EventLog::Event>& events)
{
    std::map<juce::String, std::vector<juce::StringArray>> byPlugin;
    for (const auto& e : events)
        if (e.plugin.contains (" vst "))
        {
            auto& records = byPlugin[e.plugin];
            if (e.event == "created" || records.empty())
                records.emplace_back();
            records.back().add (e.event);
        }

    juce::StringArray faults;
    for (const auto& [plugin, records] : byPlugin)
        for (const auto& record : records)
        {
            const auto fault = [&, p = plugin] (const char* what)
            { faults.add (p + " " + what + ": " + record.joinIntoString (", ")); };

            bool prepared = false;
            for (const auto& event : record)
            {
                if (event == "prepared")
                    prepared = true;
                else if (event == "released" && ! std::exchange (prepared, false))
                    fault ("released when not prepared");
                else if (event == "deleted" && prepared)
                    fault ("deleted while prepared");
            }
            if (! record.contains ("deleted"))
                fault ("never deleted");
        }
    return faults;
}
} // namespace

TEST (PluginRelease, EveryPluginIsReleasedOnceBeforeItIsDeleted)
{
    ScriptedPrompts prompts;
    const TestPlugins::EventLog events;
    std::optional<ProjectTestRig> rig;
    rig.emplace();

    juce::AudioPluginFormatManager formats;
    PluginFormatList::addFormatsTo (formats);
    const auto gain = TestPlugins::describe (formats, PluginFormatList::vstIndex, "VelarionTestGain");
    const auto transpose = TestPlugins::describe (formats, PluginFormatList::vstIndex, "VelarionTestTranspose");
    ASSERT_TRUE (gain != nullptr && transpose != nullptr) << "the VST2 test plug-ins are not built";

    auto& slots = rig->dataModule->getPluginSlots();
    auto& chains = rig->core->getChainManager();
    const auto fillChain = [&] (const juce::String& name)
    {
        auto* chain = chains.createChain (name, {}, false, {}, false);
        for (const auto* type : { gain.get(), transpose.get(), gain.get() })
            if (auto* slot = slots.addPlugin (*type, false, chain))
                chain->addPlugin (slot, -1);
        return chain;
    };

    // Removal: a plug-in out of a playing chain, then the chain with the rest.
    auto* removed = fillChain ("Removed");
    ASSERT_EQ (removed->getNumPlugins(), 3);
    rig->renderSilence (4);
    slots.removePlugin (removed->getPlugin (1), false);
    rig->renderSilence (4);
    chains.removeChain (removed, false);
    rig->renderSilence (4);

    // Project close: a chain and a plug-in of its own, both playing.
    fillChain ("Closed");
    ASSERT_NE (slots.addPlugin (*gain, true, nullptr), nullptr);
    rig->renderSilence (4);
    ASSERT_TRUE (rig->project->closeProject (false, {}, false));
    rig->renderSilence (4);

    // The end: the device stops, then the data module goes with what it holds.
    fillChain ("Quit");
    ASSERT_NE (slots.addPlugin (*transpose, true, nullptr), nullptr);
    rig->renderSilence (4);
    rig.reset();

    const auto recorded = events.read();
    int deletions = 0;
    for (const auto& e : recorded)
        deletions += e.plugin.contains (" vst ") && e.event == "deleted" ? 1 : 0;
    EXPECT_GE (deletions, 11) << "every hosted VST2 plug-in was recorded";
    EXPECT_EQ (releaseFaults (recorded).joinIntoString ("\n"), "");
}
