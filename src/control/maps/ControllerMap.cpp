/*
 * Keeps the links between controls and parameters as one list, together with the select-mode table
 * and the project's edited state. Every addition, whether made singly, by loading or by copying to
 * other controllables, goes through addAssignment, which keeps a triple from being listed twice.
 * Select mode lives in two places: the table gives a new assignment its starting value, while each
 * assignment carries its own flag in its transform. Adding or deleting assignments can call into
 * controls and controllables, whose listeners may edit this same list.
 */
#include "control/maps/ControllerMap.h"
#include "control/ControlAssignment.h"
#include "control/ControllerManager.h"
#include "control/VrControl.h"
#include "engine/processors/VrControllable.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/ControllableIds.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"

ControllerMap::ControllerMap (DataModule& owner)
    : mapId (VrControl::drawId()), dataModule (owner)
{
}

ControllerMap::~ControllerMap()
{
    // Weak references to the map turn null before the assignments go, so code reached while they
    // are deleted can't find a half-destroyed map through one.
    masterReference.clear();

    for (int i = assignments.size(); --i >= 0;)
        assignments.remove (i);
}

void ControllerMap::setName (const juce::String& newName)
{
    if (newName == name)
        return;
    name = newName;
    markEdited();
}

void ControllerMap::markEdited() const
{
    if (auto* manager = dataModule.getControllerManager())
        manager->markEdited();
}

//==============================================================================
int ControllerMap::indexOf (VrControl* control, const juce::String& controllableId, int parameterId) const
{
    for (int i = 0; i < assignments.size(); ++i)
        if (assignments.getUnchecked (i)->matches (control, controllableId, parameterId))
            return i;

    return -1;
}

ControlAssignment* ControllerMap::addAssignment (juce::WeakReference<VrControl> control,
                                                 const juce::String& controllableId, int parameterId)
{
    // Checked first so that repeating a call has no effect: nothing is marked changed, no message
    // is sent and the transform keeps its settings. A caller that wants default settings must
    // remove the old assignment first.
    if (auto* existing = findAssignment (control.get(), controllableId, parameterId))
        return existing;

    auto* manager = dataModule.getControllerManager();
    auto* target = manager != nullptr ? manager->findControllableById (controllableId) : nullptr;
    if (target == nullptr || control.get() == nullptr)
        return nullptr;

    auto* assignment = assignments.add (new ControlAssignment (control, target, parameterId));
    // The table decides here, so an id without an entry starts with select mode off.
    assignment->getTransform().selectMode = getSelectMode (controllableId);
    markEdited();
    sendChangeMessage();
    return assignment;
}

bool ControllerMap::hasAssignment (juce::WeakReference<VrControl> control, const juce::String& controllableId,
                                   int parameterId) const
{
    return indexOf (control.get(), controllableId, parameterId) >= 0;
}

ControlAssignment* ControllerMap::findAssignment (VrControl* control, const juce::String& controllableId,
                                                  int parameterId) const
{
    // indexOf gives -1 for no match, and OwnedArray's operator[] turns an out-of-range index into
    // null.
    return assignments[indexOf (control, controllableId, parameterId)];
}

void ControllerMap::removeAssignment (VrControl* control, const juce::String& controllableId, int parameterId)
{
    const int index = indexOf (control, controllableId, parameterId);
    if (index < 0)
        return;

    assignments.remove (index);
    markEdited();
    sendChangeMessage();
}

void ControllerMap::removeAssignmentsForControl (VrControl* control)
{
    // Null would otherwise match, and delete, each assignment whose getControl() is null.
    if (control == nullptr)
        return;

    // Deleting one assignment may make others vanish, hence the backward walk with the checked
    // operator[]. With five assignments, if removing index 4 leads to two more going, two remain:
    // indices 3 and 2 read as null and are passed over, then 1 and 0 are examined.
    for (int i = assignments.size(); --i >= 0;)
        if (assignments[i] != nullptr && assignments[i]->getControl() == control)
        {
            assignments.remove (i);
            markEdited();
        }
}

void ControllerMap::removeAssignmentsForControllable (const juce::String& controllableId)
{
    // Deleting an assignment tells its control and controllable, which may
    // reach code that edits this map: the list is read afresh each time.
    for (int i = assignments.size(); --i >= 0;)
        if (assignments[i] != nullptr && assignments[i]->getControllableId() == controllableId)
        {
            assignments.remove (i);
            markEdited();
        }

    sendChangeMessage();
}

int ControllerMap::countAssignmentsForControl (VrControl* control) const
{
    int count = 0;
    for (auto* assignment : assignments)
        if (assignment->getControl() == control)
            ++count;

    return count;
}

bool ControllerMap::isParameterAssigned (const juce::String& controllableId, int parameterId) const
{
    return findAssignmentForParameter (controllableId, parameterId) != nullptr;
}

ControlAssignment* ControllerMap::findAssignmentForParameter (const juce::String& controllableId,
                                                              int parameterId) const
{
    for (auto* assignment : assignments)
        if (assignment->getControllableId() == controllableId && assignment->getParameterId() == parameterId)
            return assignment;

    return nullptr;
}

juce::Array<ControlAssignment*> ControllerMap::getAssignmentsFor (const juce::String& controllableId) const
{
    // The result holds plain pointers to assignments the map still owns, so it must be used before
    // any of them is removed.
    juce::Array<ControlAssignment*> found;
    for (auto* assignment : assignments)
        if (assignment->getControllableId() == controllableId)
            found.add (assignment);

    return found;
}

//==============================================================================
void ControllerMap::setSelectMode (const juce::String& controllableId, bool selectMode, bool applyToAssignments)
{
    // The table itself is not stored: only the assignments' flags count.
    selectModes[controllableId] = selectMode;

    // Only assignments whose flag differs are touched, so setting the same mode again leaves the
    // project unmarked, as does a change to the table alone.
    if (applyToAssignments)
        for (auto* assignment : assignments)
            if (assignment->getControllableId() == controllableId
                && assignment->getTransform().selectMode != selectMode)
            {
                assignment->getTransform().selectMode = selectMode;
                markEdited();
            }
}

bool ControllerMap::getSelectMode (const juce::String& controllableId) const
{
    // A lookup with operator[] would insert an entry for each id asked about, and can't be used in
    // a const method.
    const auto entry = selectModes.find (controllableId);
    return entry != selectModes.end() && entry->second;
}

//==============================================================================
void ControllerMap::activate()
{
    for (int i = 0; i < assignments.size(); ++i)
        assignments.getUnchecked (i)->attach();
}

void ControllerMap::deactivate()
{
    for (int i = 0; i < assignments.size(); ++i)
        assignments.getUnchecked (i)->detach();
}

void ControllerMap::refreshFeedbackFor (const juce::String& controllableId)
{
    for (int i = 0; i < assignments.size(); ++i)
    {
        auto* assignment = assignments.getUnchecked (i);
        if (assignment->getControllableId() == controllableId)
            assignment->parameterChanged (assignment->getParameterId(), nullptr,
                                          assignment->getTarget()->getParameterValue (assignment->getParameterId()));
    }
}

void ControllerMap::applyToAllOfSameType (const juce::String& controllableId)
{
    auto* manager = dataModule.getControllerManager();
    auto* source = manager != nullptr ? manager->findControllableById (controllableId) : nullptr;
    if (source == nullptr)
        return;

    // What to copy, taken before any target changes the list.
    struct Binding
    {
        // Held weakly because the removals and additions below may lead to a control being deleted
        // before its binding is used.
        juce::WeakReference<VrControl> control;
        int parameterId;
    };
    std::vector<Binding> bindings;
    for (auto* assignment : getAssignmentsFor (controllableId))
        bindings.push_back ({ assignment->getControl(), assignment->getParameterId() });

    const auto typeId = source->getControllableTypeId();
    setSelectMode (controllableId, true, true);

    juce::Array<VrProcessorBase*> targets;
    if (typeId == "ProcessorChain")
    {
        if (auto* core = dataModule.getAudioCore())
            for (int i = 0; i < core->getChainManager().getNumChains(); ++i)
                targets.add (core->getChainManager().getChain (i));
    }
    else
    {
        for (auto* plugin : dataModule.getPluginManager().findLoadedPluginsByTypeKey (typeId))
            targets.add (plugin);
    }

    for (auto* target : targets)
    {
        // The source must be skipped: the removal below would delete its own assignments, and the
        // bindings keep no transforms to restore them with.
        if (target == nullptr || static_cast<VrControllable*> (target) == source)
            continue;

        const auto id = target->getControllableId();
        // Removal comes first because addAssignment would return an existing assignment with its
        // old transform. With a source of 3 assignments and 4 chains, the 3 other chains get 3 new
        // ones each, 9 in all; a source with none leaves the targets with none.
        removeAssignmentsForControllable (id);

        for (const auto& binding : bindings)
            if (binding.control != nullptr)
                addAssignment (binding.control, id, binding.parameterId);

        // Comes after the additions so that it reaches them: they started with the target's table
        // entry, which may still be off.
        setSelectMode (id, true, true);
    }
}

//==============================================================================
void ControllerMap::saveToTree (juce::ValueTree& node)
{
    using namespace ControllableIds;

    node.setProperty (Name, name, nullptr);
    // The qualifier is needed because the member mapId hides the identifier of the same name. The
    // id is widened to 64 bits here and narrowed again on loading, which keeps negative values
    // intact.
    node.setProperty (ControllableIds::mapId, (juce::int64) mapId, nullptr);

    juce::ValueTree list (Assignments);
    for (auto* assignment : assignments)
    {
        juce::ValueTree child (Assignment);
        assignment->saveToTree (child);
        list.appendChild (child, nullptr);
    }
    node.appendChild (list, nullptr);
}

void ControllerMap::loadFromTree (const juce::ValueTree& node, bool readHeader)
{
    using namespace ControllableIds;

    if (! node.isValid())
        return;

    // Handled before the manager is looked up, so the header is taken over even when no
    // assignments can be loaded. A missing name keeps the present one.
    if (readHeader)
    {
        name = node.getProperty (Name, name).toString();
        mapId = (int) (juce::int64) node.getProperty (ControllableIds::mapId, 0);
    }

    auto* manager = dataModule.getControllerManager();
    if (manager == nullptr)
        return;

    for (const auto& child : node.getChildWithName (Assignments))
    {
        const auto controllableId = child.getProperty (ControllableId, juce::String()).toString();

        // Must precede addAssignment, which reads the table. Only true is entered: a false flag
        // doesn't clear an entry that another assignment of the same controllable has set.
        if ((bool) child.getProperty (selectMode, false))
            selectModes[controllableId] = true;

        auto* control = manager->findControl ((int) (juce::int64) child.getProperty (ControllerId, 0),
                                              (int) (juce::int64) child.getProperty (ParentControllerId, 0));
        if (control == nullptr)
            continue;

        // A triple already in the map yields the existing assignment, which then takes the stored
        // settings instead of being doubled.
        if (auto* assignment = addAssignment (control, controllableId, (int) child.getProperty (ParameterId, 0)))
            assignment->loadFromTree (child);
    }
}
