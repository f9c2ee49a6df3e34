#pragma once

#include "control/ViewSetRecaller.h"
#include "library/ProcessorAddRemoveListener.h"
#include "ui/plugins/PluginSelection.h"
#include "ui/plugins/ViewSet.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class PluginContainer;

/** Decides which plug-in windows are shown and which processor is
    selected: the plug-in selection (pluginSelection), the ordered view sets
    with the active one, and the windows-hidden flag of the toggle command.
    It answers the 27 commands of the categories "Plugin Windows", "View
    Sets" and "Selected Plugin" for the root component, which lists them
    with its own.

    A change broadcaster: a change message follows every change of the shown
    windows, of the list of view sets or of the active set.  A processor
    add-and-remove listener of the data module (the owner registers it):
    a removed plug-in leaves the selection and every view set.

    The root component makes it, then adds the first view set (id 1).
    Message thread only. */
class PluginWindowManager : public juce::ChangeBroadcaster,
                            public ProcessorAddRemoveListener,
                            public juce::ApplicationCommandTarget,
                            public ViewSetRecaller,
                            private juce::Timer
{
public:
    /** No view sets, none active, nothing selected, windows not hidden. */
    explicit PluginWindowManager (DataModule* dataModule);
    ~PluginWindowManager() override;

    PluginSelection pluginSelection;
    bool windowsHidden = false;

    DataModule* getDataModule() const noexcept { return dataModule; }

    int getNumViewSets() const noexcept { return viewSets.size(); }
    ViewSet* getViewSet (int index) const noexcept { return viewSets[index]; }
    ViewSet* getActiveViewSet() const noexcept { return activeViewSet; }

    /** Appends "View Set " + the new count with a fresh id; with recallIt
        it becomes the active set.  Sends a change message. */
    ViewSet* addNewViewSet (bool recallIt);
    /** -1 means 0 and the count means the last; other indexes outside the
        list do nothing. */
    void recallViewSet (int index) override;
    /** Recalls every set with that id; nothing when none has it. */
    void recallViewSetById (int viewSetId);
    /** Never deletes the last set; the active one's neighbour is recalled
        first. */
    void deleteViewSet (ViewSet* set);

    /** Hides the active set's windows, deletes every set and starts again
        with one new empty set (a project was closed). */
    void resetViewSets();

    /** Appends one "ViewSet" child per view set, in order, to the project's
        "WindowManager" tree. */
    void saveViewSets (juce::ValueTree& windowManagerTree) const;
    /** Restores the set at each "ViewSet" child's index (appending sets as
        needed; sets beyond the children stay) with their ids, without
        showing windows or changing the active set; then a change message.
        A tree of another type changes nothing. */
    void loadViewSets (const juce::ValueTree& windowManagerTree);

    /** The windows of the active set, hidden with the windows-hidden flag
        set, or shown with it cleared; sends a change message. */
    void hideActiveWindows();
    void showActiveWindows();

    /** The first loaded plug-in with that processor id, or null. */
    PluginContainer* findLoadedPlugin (int processorId) const;

    /** The selected processor when it is a plug-in, else null. */
    PluginContainer* getSelectedPlugin() const;

    void selectNextChain();
    void selectPreviousChain();
    void selectNextPlugin();
    void selectPreviousPlugin();

    // ProcessorAddRemoveListener
    void processorAdded (VrProcessorBase*) override {}
    void processorRemoved (VrProcessorBase* processor) override;
    void processorAddedByUser (VrProcessorBase* processor) override;

    // ApplicationCommandTarget
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    /** The delay before a plug-in added by the user shows its window. */
    static constexpr int openWindowDelayMs = 500;

private:
    /** The chain after (or before) the selected one; from a plug-in in a
        chain, that chain. */
    void selectNeighbourChain (bool next);

    /** A new view-set id: the millisecond counter, moved on past any id a
        set already has (sets made within one millisecond stay apart). */
    int makeViewSetId() const;

    void timerCallback() override;
    void select (VrProcessorBase* processor);

    DataModule* dataModule;
    juce::OwnedArray<ViewSet> viewSets;
    ViewSet* activeViewSet = nullptr;
    juce::WeakReference<VrProcessorBase> pendingPlugin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindowManager)
};
