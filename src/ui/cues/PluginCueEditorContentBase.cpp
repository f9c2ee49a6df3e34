/*
 * Fills the processor selector and turns the choice in it back into a processor. The item ids are
 * processor ids, so getSelectedProcessor needs no table of its own and looks the processor up anew
 * at each call. The combo box belongs to the caller, and nothing is kept here between calls.
 */
#include "ui/cues/PluginCueEditorContentBase.h"

#include "cues/actions/PluginCueAction.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"

void PluginCueEditorContentBase::setUpProcessorCombo (juce::ComboBox& combo)
{
    combo.setName ("comboPlugin");
    combo.setComponentID ("comboPlugin");
    combo.setTooltip ("Plugin to change MIDI routing on");
    combo.setTextWhenNoChoicesAvailable ("(no choices)");
}

void PluginCueEditorContentBase::fillProcessorCombo (juce::ComboBox& combo, PluginCueAction* cue,
                                                     bool includeChainPlugins)
{
    combo.clear (juce::dontSendNotification);
    if (cue == nullptr)
        return;

    // A combo box uses id 0 for "nothing selected", so a processor with that id could not be
    // chosen; one without a name would have no text to show.
    const auto addProcessor = [&combo] (const VrProcessorBase& processor) {
        const auto id = processor.getProcessorId();
        const auto name = processor.getName();
        if (id != 0 && name.isNotEmpty())
            combo.addItem (name, id);
    };

    for (auto* plugin : getDataModule().getPluginManager().getLoadedPlugins())
        if (plugin != nullptr && (includeChainPlugins || ! plugin->isInsideChain()))
            addProcessor (*plugin);

    combo.addSeparator();

    if (auto* core = getDataModule().getAudioCore())
    {
        auto& chains = core->getChainManager();
        for (int i = 0; i < chains.getNumChains(); ++i)
            if (auto* chain = chains.getChain (i))
                addProcessor (*chain);
    }

    // Selected last, once the items exist. If the target is not in the list, the box shows no
    // choice.
    combo.setSelectedId (cue->getPluginId(), juce::dontSendNotification);
}

VrProcessorBase* PluginCueEditorContentBase::getSelectedProcessor (juce::ComboBox& combo) const
{
    const auto id = combo.getSelectedId();
    return id < 0 ? nullptr : getDataModule().findProcessorById (id);
}
