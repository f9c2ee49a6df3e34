/*
 * Owns the controllers and the controller maps, tracks which map is active, and moves both lists
 * to and from the project tree. Controllers are built from saved trees through a table of
 * factories keyed by type name, and the find methods turn saved ids back into live controls and
 * controllables. Controllers have to exist before the maps that refer to their controls, and maps
 * are deleted before controllers. User edits mark the project as edited, while rebuilding holds
 * that mark back during a reset or a project load. Quick assign pairs the last moved control with
 * the last touched parameter in the active map until a timer ends the mode.
 */
#include "control/ControllerManager.h"
#include "base/BinaryValueTreeReader.h"
#include "base/PromptService.h"
#include "control/ControlAssignment.h"
#include "control/maps/ControllerMap.h"
#include "control/midi/MidiController.h"
#include "control/osc/OSCcontroller.h"
#include "control/program/ProgramActionControl.h"
#include "control/VrControl.h"
#include "engine/processors/VrControllable.h"
#include "control/VrController.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/ControllableIds.h"
#include "engine/ids/ProjectIds.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"

namespace
{
/** A tree of the list type with one child of the item type per item, each
    written by the item. */
template <typename Item>
juce::ValueTree listTree (const juce::Identifier& listType, const juce::Identifier& itemType,
                          const juce::OwnedArray<Item>& items)
{
    juce::ValueTree list (listType);
    for (auto* item : items)
    {
        juce::ValueTree child (itemType);
        item->saveToTree (child);
        list.appendChild (child, nullptr);
    }
    return list;
}
} // namespace

ControllerManager::ControllerManager (DataModule& owner)
    : dataModule (owner)
{
    // Registered before any tree is read, since createControllerFromTree can build only the types
    // found in this table.
    addControllerType (MidiController::typeName, [] (DataModule& d) { return std::make_unique<MidiController> (d); });
    addControllerType (OSCcontroller::typeName, [] (DataModule& d) { return std::make_unique<OSCcontroller> (d); });
    resetToDefaultMap();
}

ControllerManager::~ControllerManager()
{
    // The weak references to this object are cleared first, so code that runs while the maps and
    // controllers are being destroyed no longer reaches a half-destroyed manager through them.
    masterReference.clear();
    ControllableHost::masterReference.clear();
    touchTurnTarget = nullptr;
    activeMap = nullptr;
    deleteMapsAndControllers();
    stopTimer();
}

void ControllerManager::deleteMapsAndControllers()
{
    // Maps own the assignments, and an assignment removes itself from its control when it is
    // destroyed. Deleting the maps first lets that happen while the controllers still exist.
    maps.clear();
    controllers.clear();
}

//==============================================================================
void ControllerManager::markEdited() noexcept
{
    // The data module's edit mark, which the project collects as it does
    // the processors' setters' marks.
    if (! rebuilding)
        dataModule.processorStateEdited();
}

void ControllerManager::resetToDefaultMap()
{
    // Until this goes out of scope markEdited does nothing, so the setActiveMap call below does
    // not make a fresh project look edited. The setter puts the earlier value back on every way
    // out.
    const juce::ScopedValueSetter<bool> rebuild (rebuilding, true);
    deleteMapsAndControllers();

    auto* map = maps.add (new ControllerMap (dataModule));
    map->setName ("Default Controller Map");
    map->sendChangeMessage();
    setActiveMap (map);
}

VrController* ControllerManager::addController (std::unique_ptr<VrController> controller)
{
    if (controller == nullptr)
        return nullptr;

    // The array takes ownership here; the caller gets a borrowed pointer that is valid until the
    // controller is removed or the lists are rebuilt.
    auto* added = controllers.add (controller.release());
    markEdited();
    sendChangeMessage();
    return added;
}

void ControllerManager::removeController (VrController* controller)
{
    // A pointer that is not in the list deletes nothing and leaves no edit mark.
    if (controllers.contains (controller))
    {
        controllers.removeObject (controller);
        markEdited();
    }

    sendChangeMessage();
}

ControllerMap* ControllerManager::addMap (const juce::String& name)
{
    auto* map = maps.add (new ControllerMap (dataModule));
    map->setName (name);
    markEdited();
    map->sendChangeMessage();
    sendChangeMessage();
    return map;
}

void ControllerManager::removeMap (ControllerMap* map)
{
    // The last remaining map cannot be removed, which guarantees that a replacement exists when
    // the active one goes.
    if (maps.size() < 2 || ! maps.contains (map))
        return;

    maps.removeObject (map);
    markEdited();

    // Deleting the active map empties this weak reference, and the first map left takes over. If
    // another map was deleted, the active one stays as it is.
    if (activeMap == nullptr)
        setActiveMap (maps.getFirst());
    sendChangeMessage();
}

void ControllerManager::addControllerType (const juce::String& typeName, ControllerFactory factory)
{
    // Registering a name a second time replaces the earlier factory.
    factories[typeName] = std::move (factory);
}

VrController* ControllerManager::createControllerFromTree (const juce::ValueTree& tree, bool asNew)
{
    // A tree without a type is looked up as "generic". A name without a factory returns null
    // before anything is added to the list.
    const auto type = tree.getProperty (ControllableIds::ControllerType, "generic").toString();
    const auto factory = factories.find (type);
    if (factory == factories.end() || factory->second == nullptr)
        return nullptr;

    auto made = factory->second (dataModule);
    if (made == nullptr)
        return nullptr;

    // The controller is already in the list while it loads. No edit mark or change message is sent
    // from here: loadControllerFromFile adds both, and loadFromProject sends one message for the
    // whole load.
    auto* controller = controllers.add (made.release());
    controller->loadFromTree (tree, asNew);
    return controller;
}

VrController* ControllerManager::loadControllerFromFile (const juce::File& file)
{
    juce::ValueTree tree;
    auto result = BinaryValueTreeReader::readFile (file, tree);

    // One result runs through three checks: the file can be read, the root has the right type, and
    // the controller type is known. Each later step runs only while the result is ok, so the
    // message shown describes the first failure.
    if (result.wasOk() && ! tree.hasType (ControllableIds::VRController))
        result = juce::Result::fail (TRANS ("The file holds no controller."));

    VrController* controller = result.wasOk() ? createControllerFromTree (tree, true) : nullptr;

    if (result.wasOk() && controller == nullptr)
        result = juce::Result::fail (TRANS ("The file holds a kind of controller that is not known") + ": \""
                                     + tree.getProperty (ControllableIds::ControllerType, "generic").toString()
                                     + "\".");

    if (result.failed())
    {
        PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Load Controller From File"),
                                          TRANS ("The controller file") + " \"" + file.getFullPathName() + "\" "
                                              + TRANS ("cannot be loaded.") + "\n\n" + result.getErrorMessage());
        return nullptr;
    }

    markEdited();
    sendChangeMessage();
    return controller;
}

//==============================================================================
ControllerMap* ControllerManager::getActiveMap() const
{
    return activeMap.get();
}

void ControllerManager::setActiveMap (ControllerMap* map)
{
    // Null is ignored, so this cannot be used to deselect the active map.
    if (map == nullptr)
        return;

    // The old map stops before the new one starts, so two maps do not act on the controls
    // together. Passing the map that is already active deactivates it and activates it again.
    if (auto* current = activeMap.get())
        current->deactivate();

    // Compared before activeMap is overwritten; selecting the same map again is not an edit.
    if (map != activeMap.get())
        markEdited();

    activeMap = map;
    map->activate();
    sendChangeMessage();
}

juce::String ControllerManager::getMapDisplayName (const juce::WeakReference<ControllerMap>& map)
{
    // The weak reference lets a map that has since been deleted read as no selection.
    if (auto* m = map.get())
        return m->getName();

    return "No Map Selected";
}

ControllerMap* ControllerManager::duplicateMap (ControllerMap* source)
{
    if (source == nullptr)
        return nullptr;

    // The copy is made by writing the source to a tree and reading it back, so it holds what
    // saveToTree writes and shares no assignments with the source.
    juce::ValueTree tree ("ControllerMap");
    source->saveToTree (tree);

    auto* copy = maps.add (new ControllerMap (dataModule));

    // A drawn id may meet one that a map already has: draw again until the
    // copy's id is its own, so that snapshots and cues find the right map.
    const auto idIsTaken = [this, copy] {
        // The copy is already in the list and has to be skipped here; otherwise it would match its
        // own id and the loop below would never end.
        for (auto* map : maps)
            if (map != copy && map->getMapId() == copy->getMapId())
                return true;
        return false;
    };
    while (idIsTaken())
        copy->setMapId (VrControl::drawId());

    // The id drawn above has to survive this load, hence false where loadFromProject passes true.
    // The name is set afterwards so that one read from the tree cannot replace it.
    copy->loadFromTree (tree, false);
    copy->setName (source->getName() + " Copy");

    // Loading attached the copy's assignments; only the active map's act.
    copy->deactivate();

    markEdited();
    sendChangeMessage();
    return copy;
}

//==============================================================================
VrControllable* ControllerManager::findControllableById (const juce::String& controllableId)
{
    // The search goes through the program actions, then the chains, then the loaded plugins, and
    // the first match wins. Null means that no controllable with this id exists at the moment.
    if (auto* actions = programActions.get())
        if (auto* found = actions->findControllable (controllableId))
            return found;

    if (auto* core = dataModule.getAudioCore())
    {
        auto& chains = core->getChainManager();
        for (int i = 0; i < chains.getNumChains(); ++i)
            if (auto* chain = chains.getChain (i))
                if (auto* found = chain->findControllable (controllableId))
                    return found;
    }

    for (auto* plugin : dataModule.getPluginManager().getLoadedPlugins())
        if (plugin != nullptr)
            if (auto* found = plugin->findControllable (controllableId))
                return found;

    return nullptr;
}

void ControllerManager::setProgramActions (VrControllable* actions)
{
    programActions = actions;
}

VrControllable* ControllerManager::getProgramActions() const
{
    return programActions.get();
}

ProgramCommands* ControllerManager::getProgramCommands() const
{
    // Null both when no actions are set and when the object set does not implement
    // ProgramCommands.
    return dynamic_cast<ProgramCommands*> (programActions.get());
}

VrControl* ControllerManager::findControl (int controlId, int controllerUid) const
{
    for (auto* controller : controllers)
    {
        // A controllerUid of 0 searches every controller: findControl (5, 0) returns the first
        // control with id 5 in list order, while findControl (5, 7) looks only in controllers
        // whose uid is 7.
        if (controllerUid != 0 && controller->getUid() != controllerUid)
            continue;

        for (auto* control : controller->getControls())
            if (control->getId() == controlId)
                return control;
    }

    return nullptr;
}

juce::ValueTree ControllerManager::createParameterTree()
{
    using namespace ControllableIds;

    // Built anew on every call. The root gets the program actions first, present as a node even
    // when no actions are set, and then the plugin node: one node per chain with its plugins
    // inside, followed by the plugins that belong to no chain.
    juce::ValueTree root (ControlParameterList);

    juce::ValueTree actionsTree (ProgramActionsTree);
    actionsTree.setProperty (ctrl_ParameterName, "Velarion Commands", nullptr);
    actionsTree.setProperty (ctrl_ControllableId, ProgramActionControl::controllableIdText, nullptr);
    if (auto* actions = programActions.get())
        actions->getParameterTree (actionsTree);
    root.appendChild (actionsTree, nullptr);

    juce::ValueTree pluginTree (PluginTree);
    pluginTree.setProperty (ctrl_ParameterName, "Plugins", nullptr);

    const auto processorNode = [] (VrProcessorBase& processor) {
        auto node = processor.createParameterNode (-1, processor.getName());
        node.setProperty (ctrl_isProcessor, true, nullptr);
        processor.getParameterTree (node);
        return node;
    };

    if (auto* core = dataModule.getAudioCore())
    {
        auto& chains = core->getChainManager();
        for (int i = 0; i < chains.getNumChains(); ++i)
        {
            auto* chain = chains.getChain (i);
            if (chain == nullptr)
                continue;

            auto chainNode = processorNode (*chain);
            for (int p = 0; p < chain->getNumPlugins(); ++p)
                if (auto* plugin = chain->getPlugin (p))
                    chainNode.appendChild (processorNode (*plugin), nullptr);
            pluginTree.appendChild (chainNode, nullptr);
        }
    }

    // Plugins owned by a chain are already nested under it; without the owner test they would be
    // listed twice.
    for (auto* plugin : dataModule.getPluginManager().getLoadedPlugins())
        if (plugin != nullptr && plugin->getOwnerChain() == nullptr)
            pluginTree.appendChild (processorNode (*plugin), nullptr);

    root.appendChild (pluginTree, nullptr);
    return root;
}

//==============================================================================
void ControllerManager::saveToProject (juce::ValueTree& parent) const
{
    parent.appendChild (listTree (ProjectIds::HardwareControllers, ProjectIds::HardwareController, controllers),
                        nullptr);
    parent.appendChild (listTree (ProjectIds::HardwareCtrlMaps, ProjectIds::HardwareCtrlMap, maps), nullptr);

    // With no active map the property is not written, and loadFromProject reads the missing
    // property as 0, meaning none.
    if (auto* map = activeMap.get())
        parent.setProperty (ControllableIds::ActiveMap, (juce::int64) map->getMapId(), nullptr);
}

void ControllerManager::loadFromProject (const juce::ValueTree& parent)
{
    // Loading is not an edit, so marks are held back here too. An invalid parent leaves both lists
    // empty.
    const juce::ScopedValueSetter<bool> rebuild (rebuilding, true);
    deleteMapsAndControllers();

    if (parent.isValid())
    {
        // Controllers come first because the assignments in the maps find their controls by
        // controller uid and control id.
        for (const auto& child : parent.getChildWithName (ProjectIds::HardwareControllers))
            createControllerFromTree (child, false);

        for (const auto& child : parent.getChildWithName (ProjectIds::HardwareCtrlMaps))
        {
            auto* map = maps.add (new ControllerMap (dataModule));
            map->loadFromTree (child, true);
            // Loading attaches the map's assignments. Each map is switched off again so that only
            // the one chosen below acts on the controls.
            map->deactivate();
        }

        // Compared as an int, the type the map ids have in memory. A missing id, or one that no
        // map has, leaves no map active.
        if (const int active = (int) (juce::int64) parent.getProperty (ControllableIds::ActiveMap, 0); active != 0)
            for (auto* map : maps)
                if (map->getMapId() == active)
                {
                    setActiveMap (map);
                    break;
                }
    }

    sendChangeMessage();
}

//==============================================================================
void ControllerManager::setTouchAndTurnTarget (VrControllable* controllable, int parameterId, float value)
{
    // Stored before the feedback below, so anything that reacts to it already finds the new
    // target.
    touchTurnTarget = controllable;
    touchTurnParameterId = parameterId;

    // Shows the touched parameter's value on the control that the active map assigns to touch and
    // turn. The null source means that no control is skipped as the cause of the change.
    if (auto* map = activeMap.get())
        if (auto* assignment = map->findAssignmentForParameter (ProgramActionControl::controllableIdText,
                                                                ProgramActionControl::touchAndTurnId))
            assignment->parameterChanged (ProgramActionControl::touchAndTurnId, nullptr, value);
}

void ControllerManager::parameterTouched (VrControllable* controllable, int parameterId, float value)
{
    // The feedback sent by the next call may reach code that deletes this manager. The weak
    // reference is therefore tested before any member is read again.
    juce::WeakReference<ControllerManager> self (this);
    setTouchAndTurnTarget (controllable, parameterId, value);

    if (self != nullptr && quickAssignOn)
    {
        setLastTouchedParameter (controllable, parameterId);
        quickAssign();
    }
}

void ControllerManager::removeAssignmentsFor (const juce::String& controllableId)
{
    // Inactive maps are included, because their assignments also hold a plain pointer to the
    // controllable, which has to outlive them.
    for (auto* map : maps)
        map->removeAssignmentsForControllable (controllableId);
}

void ControllerManager::refreshFeedbackFor (const juce::String& controllableId)
{
    // Only the active map's assignments act, so the other maps have no feedback to refresh.
    if (auto* map = getActiveMap())
        map->refreshFeedbackFor (controllableId);
}

VrControllable* ControllerManager::getTouchAndTurnTarget() const
{
    return touchTurnTarget.get();
}

void ControllerManager::resetQuickAssignState()
{
    // prevParameterId can keep its old value: quickAssign compares it only after prevControllable
    // has matched, and that is null from here on.
    lastTouchedParameterId = 0;
    quickAssignTicks = 0;
    prevControllable = nullptr;
    lastTouchedControllable = nullptr;
    prevControl = nullptr;
    lastMovedControl = nullptr;
}

void ControllerManager::toggleQuickAssign()
{
    // Cleared when switching on as well as off, so a movement or touch from an earlier session
    // cannot complete a pair.
    resetQuickAssignState();
    quickAssignOn = ! quickAssignOn;

    if (quickAssignOn)
        startTimer (1000);
    else
        stopTimer();

    sendChangeMessage();
}

void ControllerManager::setLastMovedControl (VrControl* control)
{
    // This only records the movement; the assignment is made when parameterTouched calls
    // quickAssign.
    if (quickAssignOn)
        lastMovedControl = control;
}

void ControllerManager::setLastTouchedParameter (VrControllable* controllable, int parameterId)
{
    // While movingControl is set a touch is not recorded, and the one remembered before stays in
    // place.
    if (! quickAssignOn || movingControl != nullptr)
        return;

    lastTouchedControllable = controllable;
    lastTouchedParameterId = parameterId;
}

void ControllerManager::quickAssign()
{
    auto* control = lastMovedControl.get();
    auto* controllable = lastTouchedControllable.get();
    auto* map = activeMap.get();

    if (control == nullptr || controllable == nullptr || map == nullptr)
        return;
    // An assignment has to differ from the previous one in both halves. After knob A has been
    // given parameter 1, touching parameter 2 does nothing until another control is moved, and
    // moving knob B does nothing until another parameter is touched.
    if (control == prevControl.get())
        return;
    if (controllable == prevControllable.get() && lastTouchedParameterId == prevParameterId)
        return;

    // Recorded first: the new assignment's own feedback and the parameter
    // change it may cause must not start another assignment.
    prevControl = control;
    prevControllable = controllable;
    prevParameterId = lastTouchedParameterId;
    lastMovedControl = nullptr;
    lastTouchedControllable = nullptr;
    // Each assignment restarts the countdown, which gives the user the full time for the next
    // pair.
    quickAssignTicks = 0;

    // The control's earlier assignments in this map go first, so that it ends up driving the new
    // parameter alone. Its assignments in other maps stay.
    map->removeAssignmentsForControl (control);
    map->addAssignment (control, controllable->getControllableId(), prevParameterId);
}

void ControllerManager::timerCallback()
{
    // The timer ticks once a second: the first four ticks only count, and the fifth ends quick
    // assign, about five seconds after it was switched on or last made an assignment.
    if (++quickAssignTicks < 5)
        return;

    resetQuickAssignState();
    quickAssignOn = false;
    stopTimer();
    sendChangeMessage();
}
