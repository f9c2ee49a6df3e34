#pragma once

#include "ui/cues/CueEditorContentBase.h"
#include "ui/cues/ProcessorComboBox.h"

class PluginCueAction;
class VrProcessorBase;

/** The base of the cue editors whose cue acts on one processor: they share
    the "Processor:" selector, a combo box named "comboPlugin" listing the
    loaded plug-ins, a separator, then the chains, each with its processor
    id as item id. */
class PluginCueEditorContentBase : public CueEditorContentBase
{
public:
    using CueEditorContentBase::CueEditorContentBase;

    /** Copies the present settings of the chosen processor into the cue and
        re-reads the cue; called after a new processor was chosen. */
    virtual void getCurrentSettings() = 0;

    /** Fills the selector (without notification) and selects the cue's
        target; plug-ins inside a chain only with includeChainPlugins.  Empty
        without a cue. */
    void fillProcessorCombo (juce::ComboBox& combo, PluginCueAction* cue, bool includeChainPlugins);

    /** The processor chosen in the selector, or null. */
    VrProcessorBase* getSelectedProcessor (juce::ComboBox& combo) const;

    /** Names and tooltip of the selector every such editor shows. */
    static void setUpProcessorCombo (juce::ComboBox& combo);
};
