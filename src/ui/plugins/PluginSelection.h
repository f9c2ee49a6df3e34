#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class VrProcessorBase;

/** The selected processors (at most one in practice: callers select with
    selectOnly and clear with deselectAll); the first item is the selected
    chain or plug-in.  Selecting or deselecting a processor sets its
    selected flag and refreshes its controller feedback, so controllers show
    the values of the newly selected one.  Its change messages are
    asynchronous.  Message thread only. */
class PluginSelection : public juce::SelectedItemSet<VrProcessorBase*>
{
public:
    PluginSelection() = default;

    /** The first selected processor, or null. */
    VrProcessorBase* getFirst() const noexcept { return getNumSelected() > 0 ? getSelectedItem (0) : nullptr; }

    void itemSelected (VrProcessorBase* processor) override;
    void itemDeselected (VrProcessorBase* processor) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSelection)
};
