/*
 * Keeps the list of view sets, switches between them, moves the processor selection and carries
 * out the related commands. A recall runs at once only on the message thread with no window work
 * under way; otherwise its set's id is queued and handleAsyncUpdate runs it later. BusyScope marks
 * the window work: while its depth is above zero recalls wait, and the last scope to end starts
 * the queue again. The selection, the active set and the windowsHidden flag are shared by the
 * commands, the recalls and the processor callbacks, so they must agree whenever control returns
 * to the message loop.
 */
#include "ui/plugins/PluginWindowManager.h"
#include "base/ProgramSettings.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "engine/hosting/PluginSnapshotList.h"
#include "ui/shell/AppGlobals.h"
#include "ui/shell/ApplicationWindow.h"
#include "ui/commands/CommandIDs.h"

//==============================================================================
/** Keeps an empty component modal for a while after windows closed, without
    running a message loop of its own. */
class PluginWindowManager::ClosePause : private juce::Timer
{
public:
    // The timer stops first so that no tick comes during teardown, and the blocker leaves its
    // modal state before it is destroyed.
    ~ClosePause() override
    {
        stopTimer();
        if (blocker.isCurrentlyModal())
            blocker.exitModalState (0);
    }

    // Pauses add up instead of overlapping. With 100 ms each, a call at 1000 sets the end to 1100;
    // a second at 1040 moves it to 1200 and restarts the timer with 160 ms to go.
    void extend (int milliseconds)
    {
        const auto now = juce::Time::getMillisecondCounter();
        if (! blocker.isCurrentlyModal())
        {
            // The false keeps the blocker from taking the keyboard focus.
            blocker.enterModalState (false);
            // Starts the sum from the present, so an end time left from an earlier pause cannot
            // stretch this one after the millisecond counter wraps.
            until = now;
        }
        until = juce::jmax (until, now) + (juce::uint32) milliseconds;
        startTimer ((int) (until - now));
    }

    bool isActive() const noexcept { return blocker.isCurrentlyModal(); }

private:
    /** Swallows clicks on other components without the alert sound. */
    struct Blocker : public juce::Component
    {
        void inputAttemptWhenModal() override {}
    };

    void timerCallback() override
    {
        const auto now = juce::Time::getMillisecondCounter();
        // A tick that comes before the end time waits out the remainder instead of ending the
        // pause early.
        if (now < until)
        {
            startTimer ((int) (until - now));
            return;
        }
        stopTimer();
        blocker.exitModalState (0);
    }

    Blocker blocker;
    juce::uint32 until = 0;
};

//==============================================================================
PluginWindowManager::PluginWindowManager (DataModule* module)
    : dataModule (module), closePause (std::make_unique<ClosePause>())
{
}

// Drops the pending window timer and the queued update, so neither callback reaches a manager that
// is being destroyed.
PluginWindowManager::~PluginWindowManager()
{
    stopTimer();
    cancelPendingUpdate();
}

//==============================================================================
PluginWindowManager::BusyScope::BusyScope (PluginWindowManager& m) : manager (&m)
{
    // Scopes may nest, as when a recall closes windows and a listener starts more window work; a
    // counter rather than a flag keeps the manager busy until the outermost one ends.
    ++m.busyDepth;
}

// The manager is checked because it may have gone while the scope was open. When the depth returns
// to zero, recalls that arrived meanwhile are scheduled; queueRecall did not schedule them itself.
PluginWindowManager::BusyScope::~BusyScope()
{
    if (auto* m = manager.get())
        if (--m->busyDepth == 0)
        {
            const juce::ScopedLock sl (m->queueLock);
            if (! m->queuedRecallIds.isEmpty())
                m->triggerAsyncUpdate();
        }
}

void PluginWindowManager::pauseAfterClosingWindow()
{
    // Each call adds closePauseMs to a running pause, so closing three windows in quick succession
    // blocks input for three times that long.
    closePause->extend (closePauseMs);
}

bool PluginWindowManager::isPausing() const noexcept
{
    return closePause->isActive();
}

void PluginWindowManager::queueRecall (int viewSetId)
{
    {
        // The queue can be filled from other threads, so it is touched under the lock. Ids are
        // stored rather than pointers or indices: a set may be moved or deleted while its recall
        // waits.
        const juce::ScopedLock sl (queueLock);
        queuedRecallIds.add (viewSetId);
    }
    // While busy nothing is triggered here, because the end of the last BusyScope does it.
    if (! isBusy())
        triggerAsyncUpdate();
}

void PluginWindowManager::handleAsyncUpdate()
{
    // Takes the waiting recalls in order of arrival and looks at the busy state again before each,
    // since a recall can lead to more window work.
    while (! isBusy())
    {
        int id = 0;
        {
            // The lock covers taking out one id and is released before the recall, so other
            // threads can queue more while windows open and close.
            const juce::ScopedLock sl (queueLock);
            if (queuedRecallIds.isEmpty())
                return;
            id = queuedRecallIds.removeAndReturn (0);
        }
        recallViewSetById (id);
    }
    // The busy work schedules the rest again when it ends.
}

//==============================================================================
ViewSet* PluginWindowManager::addNewViewSet (bool recallIt)
{
    auto* set = viewSets.add (new ViewSet (*this));
    // The id must be in place before the recall below, which finds the set by it.
    set->ViewSetId = makeViewSetId();
    if (recallIt)
        recallViewSetById (set->ViewSetId);
    // The new set is already in the list, so the third one is called View Set 3. The change
    // message goes out asynchronously, and listeners see the finished name.
    set->name = "View Set " + juce::String (viewSets.size());
    sendChangeMessage();
    return set;
}

int PluginWindowManager::makeViewSetId() const
{
    // The approximate counter does not advance by itself: read the real one.
    auto id = (int) juce::Time::getMillisecondCounter();
    // Two sets made within the same millisecond would start from the same number: if 5000 is in
    // use the second gets 5001, and so on until a free one is found.
    const auto taken = [this] (int candidate) {
        for (auto* set : viewSets)
            if (set->ViewSetId == candidate)
                return true;
        return false;
    };
    while (taken (id))
        ++id;
    return id;
}

// Accepts one step past either end, so callers can step through the sets without checking. With
// four sets, -1 means the first and 4 the last; an index further out does nothing.
void PluginWindowManager::recallViewSet (int index)
{
    if (isBusy() || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // A recall arriving while windows are closed or recalled (from a
        // listener or a plug-in), or from another thread (a cue holding the
        // message-thread lock), waits and runs on the message thread.
        if (index == -1)
            index = 0;
        else if (index == viewSets.size())
            index = viewSets.size() - 1;
        // The array gives null for an index out of range, so a bad request is dropped here and not
        // queued.
        if (auto* set = viewSets[index])
            queueRecall (set->ViewSetId);
        return;
    }
    recallNow (index);
}

// Makes the switch itself: closes the old set's windows, changes the active set, then restores the
// selection and opens the new windows. It must run on the message thread with nothing else busy,
// which recallViewSet checks.
void PluginWindowManager::recallNow (int index)
{
    if (index == -1)
        index = 0;
    else if (index == viewSets.size())
        index = viewSets.size() - 1;
    // Also catches an empty list, where both corrections above still leave an index that names no
    // set.
    if (index < 0 || index >= viewSets.size())
        return;

    auto* next = viewSets.getUnchecked (index);
    if (next == activeViewSet)
        return;

    // Holds until every return below, so recalls set off by closing or opening windows are queued
    // instead of running inside this one.
    const BusyScope busy (*this);
    if (auto* old = activeViewSet)
    {
        // Read before the selection is cleared, or there would be nothing left to remember. A
        // selected chain is not a plug-in and is remembered as null.
        old->rememberedPlugin = getSelectedPlugin();
        if (pluginSelection.getNumSelected() > 0)
            pluginSelection.deselectAll();
        // Must come before hideAllWindows: the new set gets its chance at the old set's windows
        // while they are still there.
        next->takeOverWindows (*old);
        // Closing windows can run other code that deletes the target set. The weak reference
        // notices this, and the recall then ends without touching activeViewSet.
        juce::WeakReference<ViewSet> nextSet (next);
        old->hideAllWindows();
        if (nextSet == nullptr)
            return;
    }

    activeViewSet = next;
    // A remembered plug-in deleted in the meantime reads as null, and the selection stays as it
    // is.
    if (auto* remembered = activeViewSet->rememberedPlugin.get())
        select (remembered);

    activeViewSet->showAllWindows();
    sendChangeMessage();
    // A recall shows windows, so the next toggle command has to hide them.
    windowsHidden = false;
}

// An id that matches no set does nothing, which is how a queued recall ends when its set was
// deleted while it waited.
void PluginWindowManager::recallViewSetById (int viewSetId)
{
    if (isBusy() || ! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        queueRecall (viewSetId);
        return;
    }
    for (int i = 0; i < viewSets.size(); ++i)
        if (viewSets.getUnchecked (i)->ViewSetId == viewSetId)
            recallViewSet (i);
}

void PluginWindowManager::deleteViewSet (ViewSet* set)
{
    const int index = viewSets.indexOf (set);
    if (index < 0)
        return;
    // The active set is left before it is deleted: for the one before it, or for the one after it
    // if it is the first. For a lone set the index 1 is corrected back to 0, which is already
    // active, so nothing changes.
    if (set == activeViewSet)
        recallViewSet (index > 0 ? index - 1 : index + 1);
    // Checked afresh after the recall, which may have changed the list or been queued. The last
    // remaining set and a set that is still active are kept.
    if (viewSets.size() > 1 && set != activeViewSet && viewSets.contains (set))
        viewSets.removeObject (set);
    sendChangeMessage();
}

// Copies by writing the set to a temporary tree and reading it into a new set, so what the copy
// receives is what the two tree methods carry. The name is given after the restore, and the copy
// is then recalled.
void PluginWindowManager::cloneViewSet (ViewSet* set)
{
    if (set == nullptr || ! viewSets.contains (set))
        return;
    auto* copy = addNewViewSet (false);
    juce::ValueTree stored (ProjectIds::storedViewSet);
    set->writeToValueTree (stored);
    copy->restoreFromValueTree (stored, false, false);
    copy->name = set->name + " Copy";
    sendChangeMessage();
    recallViewSetById (copy->ViewSetId);
}

void PluginWindowManager::moveViewSet (ViewSet* set, int newIndex)
{
    const int index = viewSets.indexOf (set);
    if (index < 0)
        return;
    // An index outside the list means the end: with five sets, both -1 and 9 move the set to index
    // 4.
    if (newIndex < 0 || newIndex >= viewSets.size())
        newIndex = viewSets.size() - 1;
    if (newIndex == index)
        return;
    viewSets.move (index, newIndex);
    sendChangeMessage();
}

void PluginWindowManager::renameViewSet (ViewSet* set, const juce::String& newName)
{
    if (set == nullptr || ! viewSets.contains (set))
        return;
    set->name = newName;
    sendChangeMessage();
}

// Returns to a single fresh view set. The order matters: windows close while their sets still
// exist, the active pointer is cleared before the sets are deleted, and then the new set is made
// and recalled.
void PluginWindowManager::resetViewSets()
{
    windowsHidden = true;
    {
        // The block ends this scope before the recall further down, which would otherwise be
        // queued instead of run.
        const BusyScope busy (*this);
        if (activeViewSet != nullptr)
            activeViewSet->hideAllWindows();
    }
    {
        const juce::ScopedLock sl (queueLock);
        queuedRecallIds.clear(); // they named sets of the closed project
    }
    sendChangeMessage();

    // Cleared before the sets are deleted, so it never points to a deleted one; recallNow then
    // also finds no old set to close.
    activeViewSet = nullptr;
    viewSets.clear (true);
    viewSets.minimiseStorageOverheads();

    addNewViewSet (false);
    recallViewSet (0);
    sendChangeMessage();
}

void PluginWindowManager::saveViewSets (juce::ValueTree& windowManagerTree) const
{
    // Children are written in list order, and loadViewSets matches sets by position.
    for (auto* set : viewSets)
    {
        juce::ValueTree child (ProjectIds::ViewSet);
        set->writeToValueTree (child);
        windowManagerTree.appendChild (child, nullptr);
    }
}

void PluginWindowManager::loadViewSets (const juce::ValueTree& windowManagerTree)
{
    if (! windowManagerTree.hasType (ProjectIds::WindowManager))
        return;

    for (int i = 0; i < windowManagerTree.getNumChildren(); ++i)
    {
        const auto child = windowManagerTree.getChild (i);
        if (! child.hasType (ProjectIds::ViewSet))
            continue;
        // Sets already present are reused and new ones are added past the end of the list. With
        // one set and a tree of three, the first child is read into the existing set and two sets
        // are added.
        auto* set = viewSets[i];
        if (set == nullptr)
        {
            set = viewSets.add (new ViewSet (*this));
            set->ViewSetId = makeViewSetId();
        }
        set->restoreFromValueTree (child, false, true);
    }
    sendChangeMessage();
}

void PluginWindowManager::hideActiveWindows()
{
    windowsHidden = true;
    {
        // Recalls requested while the windows close wait until this block ends.
        const BusyScope busy (*this);
        if (activeViewSet != nullptr)
            activeViewSet->hideAllWindows();
    }
    sendChangeMessage();
}

// Shows the active set's windows again. Without an active set just the flag and the listeners are
// updated.
void PluginWindowManager::showActiveWindows()
{
    windowsHidden = false;
    if (activeViewSet != nullptr)
        activeViewSet->showAllWindows();
    sendChangeMessage();
}

//==============================================================================
PluginContainer* PluginWindowManager::findLoadedPlugin (int processorId) const
{
    if (dataModule == nullptr)
        return nullptr;
    for (auto* plugin : dataModule->getPluginManager().getLoadedPlugins())
        if (plugin != nullptr && plugin->getProcessorId() == processorId)
            return plugin;
    return nullptr;
}

// Gives null when nothing is selected and also when the first selected processor is a chain, so
// callers need a single null check.
PluginContainer* PluginWindowManager::getSelectedPlugin() const
{
    return dynamic_cast<PluginContainer*> (pluginSelection.getFirst());
}

void PluginWindowManager::select (VrProcessorBase* processor)
{
    // Null leaves the selection alone. The selection steps rely on this at their ends, for
    // instance with an empty plug-in list.
    if (processor != nullptr)
        pluginSelection.selectOnly (processor);
}

void PluginWindowManager::selectNextChain() { selectNeighbourChain (true); }
void PluginWindowManager::selectPreviousChain() { selectNeighbourChain (false); }

void PluginWindowManager::selectNeighbourChain (bool next)
{
    auto* core = dataModule != nullptr ? dataModule->getAudioCore() : nullptr;
    if (core == nullptr)
        return;
    // From a chain the step goes to its neighbour. From a plug-in inside a chain both directions
    // select the chain that holds it, and a plug-in outside a chain stays selected.
    if (auto* chain = dynamic_cast<ProcessorChain*> (pluginSelection.getFirst()))
    {
        auto& chains = core->getChainManager();
        select (next ? chains.getNextChain (chain) : chains.getPreviousChain (chain));
    }
    else if (auto* plugin = getSelectedPlugin(); plugin != nullptr && plugin->isInsideChain())
    {
        select (plugin->getOwnerChain());
    }
}

// Nothing selected leads to the first loaded plug-in, and a chain leads to its own first plug-in.
// From a plug-in the step stays within its chain, or follows the loaded list if it has none.
void PluginWindowManager::selectNextPlugin()
{
    if (dataModule == nullptr)
        return;
    auto& loaded = dataModule->getPluginManager().getLoadedPlugins();
    auto* selected = pluginSelection.getFirst();
    if (selected == nullptr)
    {
        select (loaded.getFirst());
        return;
    }
    if (auto* chain = dynamic_cast<ProcessorChain*> (selected))
    {
        select (chain->getPlugin (0));
        return;
    }
    auto* plugin = dynamic_cast<PluginContainer*> (selected);
    if (plugin == nullptr)
        return;
    if (auto* chain = plugin->isInsideChain() ? plugin->getOwnerChain() : nullptr)
    {
        // After the last plug-in comes the chain itself, and the next step enters it again: with
        // three plug-ins the order is chain, 0, 1, 2, chain.
        for (int i = 0; i < chain->getNumPlugins(); ++i)
            if (chain->getPlugin (i) == plugin)
            {
                if (i + 1 < chain->getNumPlugins())
                    select (chain->getPlugin (i + 1));
                else
                    select (chain);
                return;
            }
        return;
    }
    const int index = loaded.indexOf (plugin);
    // Outside a chain the step stops at the last loaded plug-in and does not wrap.
    if (index >= 0 && index + 1 < loaded.size())
        select (loaded[index + 1]);
}

// Not an exact mirror of selectNextPlugin: from a chain it goes to the chain before it, and within
// a chain it wraps among the plug-ins without stopping at the chain.
void PluginWindowManager::selectPreviousPlugin()
{
    if (dataModule == nullptr)
        return;
    auto& loaded = dataModule->getPluginManager().getLoadedPlugins();
    auto* selected = pluginSelection.getFirst();
    if (selected == nullptr)
    {
        select (loaded.getFirst());
        return;
    }
    if (dynamic_cast<ProcessorChain*> (selected) != nullptr)
    {
        selectPreviousChain();
        return;
    }
    auto* plugin = dynamic_cast<PluginContainer*> (selected);
    if (plugin == nullptr)
        return;
    if (auto* chain = plugin->isInsideChain() ? plugin->getOwnerChain() : nullptr)
    {
        for (int i = 0; i < chain->getNumPlugins(); ++i)
            if (chain->getPlugin (i) == plugin)
            {
                // The first plug-in wraps to the last: of three, index 0 goes to 2.
                select (chain->getPlugin (i > 0 ? i - 1 : chain->getNumPlugins() - 1));
                return;
            }
        return;
    }
    const int index = loaded.indexOf (plugin);
    if (index > 0)
        select (loaded[index - 1]);
}

//==============================================================================
void PluginWindowManager::processorRemoved (VrProcessorBase* processor)
{
    // A plug-in removed before its window was due opens none: the weak
    // reference alone would not do, since the plug-in still exists for a
    // while after this call (the data module pauses before deleting it).
    if (processor != nullptr && pendingPlugin.get() == processor)
    {
        pendingPlugin = nullptr;
        stopTimer();
    }

    auto* plugin = dynamic_cast<PluginContainer*> (processor);
    if (plugin == nullptr)
    {
        // A chain (or another processor) that goes leaves the selection
        // now, while it is still whole: the next selection would otherwise
        // clear the flag of a deleted processor, and the top bar, the panels
        // and the selected-processor commands would keep reaching it.
        if (processor != nullptr && pluginSelection.isSelected (processor))
        {
            pluginSelection.deselect (processor);
            pluginSelection.sendSynchronousChangeMessage();
        }
        return;
    }
    // The plug-in leaves the selection before its windows close, so nothing run by the closing
    // finds it still selected.
    pluginSelection.deselectAll();
    {
        const BusyScope busy (*this);
        // Works on a copy of the list, because closing windows can run code that adds or deletes
        // sets. Each set is looked up again before use, as a pointer in the copy may be out of
        // date.
        const auto sets = juce::Array<ViewSet*> (viewSets.begin(), viewSets.size());
        for (auto* set : sets)
            if (viewSets.contains (set))
                set->removePlugin (plugin);
    }
    // Cleared a second time, since focus changes during the closing may have selected a processor
    // again.
    pluginSelection.deselectAll();
    // Sent synchronously so that listeners let go of the plug-in before this call returns; an
    // ordinary change message would arrive later, when it may already be deleted.
    pluginSelection.sendSynchronousChangeMessage();
}

// Opens a window for an added plug-in after a short delay, unless the setting, which counts as on
// when absent, is off.
void PluginWindowManager::processorAddedByUser (VrProcessorBase* processor)
{
    if (! ProgramSettings::get().getBoolValue (SettingsKeys::OpenPluginWindowWhenAddingPlugin, true))
        return;
    // There is one pending place: a second plug-in added during the delay replaces the first and
    // restarts the countdown, so the last one gets the window.
    pendingPlugin = processor;
    startTimer (openWindowDelayMs);
}

void PluginWindowManager::timerCallback()
{
    // The timer is left running here, which is what brings the next try.
    if (isBusy())
        return; // windows are closing: try again at the next tick
    stopTimer();
    // A plug-in removed during the delay has gone from the weak reference.
    auto* plugin = dynamic_cast<PluginContainer*> (pendingPlugin.get());
    pendingPlugin = nullptr;
    // A chain that was added ends here too, since the cast accepts plug-ins alone.
    if (plugin == nullptr || activeViewSet == nullptr)
        return;
    windowsHidden = false;
    activeViewSet->showPlugin (plugin);
    sendChangeMessage();
}

//==============================================================================
void PluginWindowManager::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    namespace ids = CommandIDs;
    commands.addArray ({ ids::showHideSelectedPlugin, ids::toggleProcessing, ids::toggleBypass, ids::toggleAudioMute,
                         ids::toggleMidiMute, ids::toggleIsoMode, ids::updateActivePluginSnapshot,
                         ids::createNewPluginSnapshot, ids::renameActivePluginSnapshot, ids::addNewViewSet,
                         ids::togglePluginWindows, ids::sendAllToBack, ids::sendAllToFront, ids::selectNextChain,
                         ids::selectPreviousChain, ids::selectNextPlugin, ids::selectPreviousPlugin });
    // Relies on the ten recall ids being consecutive, as do getCommandInfo and perform.
    for (juce::CommandID id = ids::recallViewSet1; id <= ids::recallViewSet10; ++id)
        commands.add (id);
}

void PluginWindowManager::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    using juce::KeyPress;
    constexpr int cmd = juce::ModifierKeys::commandModifier;
    constexpr int shift = juce::ModifierKeys::shiftModifier;

    auto set = [&result] (const juce::String& name, const juce::String& description, const juce::String& category,
                          KeyPress key = {})
    {
        result.setInfo (name, description, category, 0);
        // A command given no key has an invalid default one and is registered without a shortcut.
        if (key.isValid())
            result.addDefaultKeypress (key.getKeyCode(), key.getModifiers());
    };

    if (commandID >= CommandIDs::recallViewSet1 && commandID <= CommandIDs::recallViewSet10)
    {
        const int n = commandID - CommandIDs::recallViewSet1 + 1;
        // The last character of the number is the key: set 3 gets 3, and set 10 gets 0.
        const auto digit = juce::String (n).getLastCharacter();
        set ("Recall View Set " + juce::String (n), "Recall The Settings Of View Set #" + juce::String (n), "View Sets",
             KeyPress (digit, cmd, 0));
        return;
    }

    switch (commandID)
    {
        case CommandIDs::showHideSelectedPlugin:
            set ("Show/Hide selected plugin", "Show/Hide selected plugin's editor", "Plugin Windows", KeyPress ('e', cmd, 0));
            break;
        case CommandIDs::togglePluginWindows:
            set ("Toggle Plugin Windows", "Show or hide all the plugin windows in the current View Set", "Plugin Windows",
                 KeyPress ('t', cmd, 0));
            break;
        case CommandIDs::sendAllToBack:
            set ("Send all to back", "Make all the plugin windows go behind other windows", "Plugin Windows");
            break;
        case CommandIDs::sendAllToFront:
            set ("Send all to front", "Bring all the plugin windows to the foreground", "Plugin Windows");
            break;
        case CommandIDs::updateActivePluginSnapshot:
            set ("Update Active Snapshot", "Update the active snapshot of the selected plugin", "Selected Plugin",
                 KeyPress ('u', cmd, 0));
            break;
        case CommandIDs::renameActivePluginSnapshot:
            set ("Rename Active Snapshot", "Rename the active snapshot of the selected plugin", "Selected Plugin");
            break;
        case CommandIDs::createNewPluginSnapshot:
            set ("Create New Plugin Snapshot",
                 "Create a new plugin snapshot with the current settings of the selected plugin", "Selected Plugin",
                 KeyPress ('m', cmd | shift, 0));
            break;
        case CommandIDs::selectNextChain:
            set ("Select Next Chain", "Select the next chain", "Plugin Windows", KeyPress (KeyPress::downKey, cmd, 0));
            break;
        case CommandIDs::selectPreviousChain:
            set ("Select Previous Chain", "Select the chain above", "Plugin Windows", KeyPress (KeyPress::upKey, cmd, 0));
            break;
        case CommandIDs::selectNextPlugin:
            set ("Select Next Plugin", "Select Next Plugin", "Plugin Windows", KeyPress (KeyPress::rightKey, cmd, 0));
            break;
        case CommandIDs::selectPreviousPlugin:
            set ("Select Previous Plugin", "Select Previous Plugin", "Plugin Windows", KeyPress (KeyPress::leftKey, cmd, 0));
            break;
        case CommandIDs::toggleProcessing:
            set ("Enable Processing on selected plugin", "Enable/Disable processing on selected plugin", "Selected Plugin");
            break;
        case CommandIDs::toggleBypass:
            set ("Enable Bypass on selected plugin", "Enable/Disable bypass on selected plugin", "Selected Plugin");
            break;
        case CommandIDs::toggleAudioMute:
            set ("Enable Audio Mute on selected plugin", "Enable/Disable Audio Mute on selected plugin", "Selected Plugin");
            break;
        case CommandIDs::toggleMidiMute:
            set ("Enable MIDI Mute on selected plugin", "Enable/Disable MIDI Mute on selected plugin", "Selected Plugin");
            break;
        case CommandIDs::toggleIsoMode:
            set ("Enable ISO-Mode on selected plugin", "Enable/Disable ISO-Mode on selected plugin", "Selected Plugin");
            break;
        case CommandIDs::addNewViewSet:
            set ("Add a new ViewSet",
                 "Create a new ViewSet. A ViewSet can save and recall the position and visibility of plugin windows",
                 "Selected Plugin", KeyPress ('m', cmd | shift, 0));
            break;
        default:
            break;
    }
}

// Returns true for a command that belongs here even if there was nothing to act on, so it counts
// as handled.
bool PluginWindowManager::perform (const InvocationInfo& info)
{
    const auto id = info.commandID;
    if (id >= CommandIDs::recallViewSet1 && id <= CommandIDs::recallViewSet10)
    {
        const int index = id - CommandIDs::recallViewSet1;
        // The check is needed because recallViewSet reads an index equal to the count as the last
        // set. With three sets, the command for set 4 would otherwise recall set 3.
        if (index < viewSets.size())
            recallViewSet (index);
        return true;
    }

    // The five state toggles act on any selected processor, chains included.
    struct Toggle
    {
        juce::CommandID id;
        // Each row pairs a getter with its setter, so one piece of code serves all five commands
        // and another toggle needs just one more row.
        bool (VrProcessorBase::*isOn)() const;
        void (VrProcessorBase::*set) (bool, bool);
    };
    static constexpr Toggle toggles[] = {
        { CommandIDs::toggleProcessing, &VrProcessorBase::isProcessingEnabled, &VrProcessorBase::setProcessingEnabled },
        { CommandIDs::toggleBypass, &VrProcessorBase::isBypassed, &VrProcessorBase::setBypassed },
        { CommandIDs::toggleAudioMute, &VrProcessorBase::isAudioMuted, &VrProcessorBase::setAudioMuted },
        { CommandIDs::toggleMidiMute, &VrProcessorBase::isMidiMuted, &VrProcessorBase::setMidiMuted },
        { CommandIDs::toggleIsoMode, &VrProcessorBase::isIsolated, &VrProcessorBase::setIsolated },
    };
    auto* selected = pluginSelection.getFirst();
    for (const auto& toggle : toggles)
        if (toggle.id == id)
        {
            // Reads the present state through the getter and passes its opposite to the setter.
            // This sets MIDI mute directly on the processor, without the exclusive choice of the
            // header's button.
            if (selected != nullptr)
                (selected->*toggle.set) (! (selected->*toggle.isOn)(), true);
            return true;
        }

    // The commands below that act on a plug-in do nothing when a chain is selected, as this is
    // then null.
    auto* plugin = getSelectedPlugin();

    switch (id)
    {
        case CommandIDs::showHideSelectedPlugin:
            if (plugin != nullptr && activeViewSet != nullptr)
            {
                // The direction comes from whether the plug-in's own window is shown, not from
                // windowsHidden, which covers the whole set.
                activeViewSet->setPluginWindowVisible (plugin, ! plugin->isPluginWindowShown());
                sendChangeMessage();
            }
            return true;
        case CommandIDs::togglePluginWindows:
            if (windowsHidden)
                showActiveWindows();
            else
                hideActiveWindows();
            return true;
        case CommandIDs::sendAllToBack:
            if (activeViewSet != nullptr)
                activeViewSet->sendAllToBack();
            // After the plug-in windows have gone back, the main window is raised and given the
            // keyboard focus so that typing goes there.
            if (mainWindow != nullptr)
            {
                mainWindow->toFront (true);
                mainWindow->grabKeyboardFocus();
            }
            return true;
        case CommandIDs::sendAllToFront:
            if (activeViewSet != nullptr)
                activeViewSet->bringAllToFront();
            return true;
        case CommandIDs::updateActivePluginSnapshot:
            if (plugin != nullptr)
                plugin->getSnapshotList().updateCurrentSnapshot();
            return true;
        case CommandIDs::renameActivePluginSnapshot:
            if (plugin != nullptr)
                plugin->getSnapshotList().renameCurrentSnapshot();
            return true;
        case CommandIDs::createNewPluginSnapshot:
            if (plugin != nullptr)
                plugin->getSnapshotList().addNewSnapshot ({});
            return true;
        case CommandIDs::selectNextChain: selectNextChain(); return true;
        case CommandIDs::selectPreviousChain: selectPreviousChain(); return true;
        case CommandIDs::selectNextPlugin: selectNextPlugin(); return true;
        case CommandIDs::selectPreviousPlugin: selectPreviousPlugin(); return true;
        case CommandIDs::addNewViewSet:
            addNewViewSet (true);
            return true;
        default:
            // Tells the caller that the command was not handled here.
            return false;
    }
}
