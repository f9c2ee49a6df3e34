/*
 * Checks the processor selector that plug-in cue pages share: what it lists, in which order, and
 * which item it marks for the cue's target. A minimal page fills one combo box from the cue, and a
 * flag decides whether plug-ins inside chains are listed too. The test opens two pages on one cue,
 * with the flag off and on, then removes the target and refreshes. Item ids are processor ids, so
 * a selection leads back to a plug-in or a chain.
 */
#include "cues/actions/GainChangeCue.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "ui/cues/PluginCueEditorContentBase.h"
#include "ui/shell/ShellModelRig.h"
#include "library/plugins/PluginSlots.h"
#include <gtest/gtest.h>

namespace
{
/** The least editor with a processor selector. */
struct SelectorPage : PluginCueEditorContentBase
{
    SelectorPage (PluginCueAction& cue, DataModule& dm, bool withChainPlugins)
        : PluginCueEditorContentBase (cue, dm), chainPlugins (withChainPlugins)
    {
        // The box is set up before it is filled. Both members already exist here, and the virtual
        // call in the constructor reaches this class's own refresh.
        setUpProcessorCombo (combo);
        refreshFromCue();
    }

    void refreshFromCue() override { fillProcessorCombo (combo, dynamic_cast<PluginCueAction*> (getCue()), chainPlugins); }
    void getCurrentSettings() override {}

    /** The item texts, with "--" for a separator. */
    juce::StringArray itemTexts()
    {
        juce::StringArray texts;
        // Walks the menu itself because the box's own item count leaves separators out.
        for (juce::PopupMenu::MenuItemIterator it (*combo.getRootMenu()); it.next();)
            texts.add (it.getItem().isSeparator ? juce::String ("--") : it.getItem().text);
        return texts;
    }

    bool chainPlugins;
    juce::ComboBox combo;
};
} // namespace

TEST (PluginCueSelector, ListsPluginsThenChainsAndSelectsTheTarget)
{
    ShellModelRig rig;
    auto& chains = rig.core->getChainManager();
    auto* strings = chains.createChain ("Strings", {}, false, {}, false);
    auto* standAlone = rig.addGain();
    auto* inChain = rig.addGain (strings);
    ASSERT_NE (standAlone, nullptr);
    ASSERT_NE (inChain, nullptr);

    GainChangeCue cue;
    cue.setTargetProcessor (inChain, false);

    SelectorPage routing (cue, *rig.dataModule, false);
    EXPECT_EQ (routing.itemTexts(), juce::StringArray (standAlone->getName(), "--", "Strings"));
    EXPECT_EQ (routing.combo.getSelectedId(), 0) << "its target sits in a chain";
    EXPECT_EQ (routing.combo.getName(), "comboPlugin");
    EXPECT_EQ (routing.combo.getTooltip(), "Plugin to change MIDI routing on");

    SelectorPage gain (cue, *rig.dataModule, true);
    EXPECT_EQ (gain.itemTexts(), juce::StringArray (standAlone->getName(), inChain->getName(), "--", "Strings"));
    EXPECT_EQ (gain.combo.getSelectedId(), inChain->getProcessorId());
    EXPECT_EQ (gain.getSelectedProcessor (gain.combo), static_cast<VrProcessorBase*> (inChain));

    // The cue still targets the plug-in in the chain, so this answer comes from the box and not
    // from the cue.
    gain.combo.setSelectedId (strings->getProcessorId(), juce::dontSendNotification);
    EXPECT_EQ (gain.getSelectedProcessor (gain.combo), static_cast<VrProcessorBase*> (strings));

    // A target removed from the project leaves nothing selected.
    cue.setTargetProcessor (standAlone, false);
    rig.dataModule->getPluginSlots().removePlugin (standAlone, false);
    gain.refreshFromCue();
    EXPECT_EQ (gain.combo.getSelectedId(), 0);
    // What is left is the plug-in in the chain and the chain itself.
    EXPECT_EQ (gain.combo.getNumItems(), 2);
}
