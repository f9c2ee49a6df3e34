#pragma once

#include "control/program/ViewSetRecaller.h"
#include "engine/ProcessorAddRemoveListener.h"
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
    a removed plug-in leaves the selection and every view set, a removed
    chain the selection.

    The root component makes it, then adds the first view set (id 1).
    Message thread only. */
class PluginWindowManager : public juce::ChangeBroadcaster,
                            public ProcessorAddRemoveListener,
                            public juce::ApplicationCommandTarget,
                            public ViewSetRecaller,
                            private juce::Timer,
                            private juce::AsyncUpdater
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
    /** Recalls every set with that id; nothing when none has it.  Called
        off the message thread (a cue) or while windows are being closed,
        both recalls wait and run soon after on the message thread. */
    void recallViewSetById (int viewSetId);
    /** Never deletes the last set; the active one's neighbour is recalled
        first. */
    void deleteViewSet (ViewSet* set);
    /** Appends a copy of the set (its items, positions and hidden flags)
        named with " Copy" after the name, and recalls it. */
    void cloneViewSet (ViewSet* set);
    /** Moves the set to a new position; an index outside the list means the
        last place.  The active set stays active. */
    void moveViewSet (ViewSet* set, int newIndex);
    /** Renames a set and sends a change message, so that the project knows
        it changed. */
    void renameViewSet (ViewSet* set, const juce::String& newName);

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

    /** The pause after a plug-in window closed: for this long after each
        close an empty component is modal, so clicks on the program's other
        components are blocked (closing n windows blocks them n times as
        long).  The pause is not a nested message loop: on this platform the
        framework's event dispatch is not re-entrant, and a nested loop run
        from inside a message callback calls freed callbacks once a hosted
        VST3 editor has registered its descriptors. */
    static constexpr int closePauseMs = 50;

    /** Starts (or lengthens) the pause after a window closed. */
    void pauseAfterClosingWindow();
    /** Whether the pause after closing windows is running. */
    bool isPausing() const noexcept;

    /** Whether windows are being closed or sets recalled right now; a recall
        asked for meanwhile waits until that work is done. */
    bool isBusy() const noexcept { return busyDepth > 0; }

private:
    /** The chain after (or before) the selected one; from a plug-in in a
        chain, that chain. */
    void selectNeighbourChain (bool next);

    /** A new view-set id: the millisecond counter, moved on past any id a
        set already has (sets made within one millisecond stay apart). */
    int makeViewSetId() const;

    void timerCallback() override;
    void handleAsyncUpdate() override;
    void select (VrProcessorBase* processor);

    /** Recalls the set at that index now (the caller checked it is not
        busy). */
    void recallNow (int index);
    /** Keeps a recall for the message thread, after the work in progress. */
    void queueRecall (int viewSetId);

    /** Marks work that may close windows; when the outermost ends, queued
        recalls are scheduled. */
    struct BusyScope
    {
        explicit BusyScope (PluginWindowManager& m);
        ~BusyScope();
        juce::WeakReference<PluginWindowManager> manager;
    };

    DataModule* dataModule;
    juce::OwnedArray<ViewSet> viewSets;
    ViewSet* activeViewSet = nullptr;
    juce::WeakReference<VrProcessorBase> pendingPlugin;
    int busyDepth = 0;
    juce::CriticalSection queueLock;
    juce::Array<int> queuedRecallIds; // ViewSetIds of recalls asked for while busy or off the message thread
    class ClosePause;
    std::unique_ptr<ClosePause> closePause;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginWindowManager)

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindowManager)
};
