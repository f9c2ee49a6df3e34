#pragma once

#include "engine/processors/ControllableHost.h"
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <functional>
#include <map>
#include <memory>

class ControllerMap;
class ProgramCommands;
class DataModule;
class VrControl;
class VrControllable;
class VrController;

/** The one owner of the project's controllers and controller maps, and the
    keeper of the active map.  It finds controllables by id (the program
    actions, the chains with their plug-ins, the loaded plug-ins) and
    controls by id for the maps, builds the parameter tree from which the
    controller map editor picks targets, saves and loads the controller part
    of the project, and runs quick assign (move a control and touch a
    parameter, and the control is bound to it) and the "Touch'n Turn"
    target (the last touched parameter, which one dedicated control can
    then drive).

    Controller kinds are made by name ("ControllerType" of a stored tree)
    through the factories registered with addControllerType; "Midi
    Controller" and "OSC Controller" are registered from the start.

    Project part (saveToProject / loadFromProject, into the project tree):
    a child "HardwareControllers" with one "HardwareController" per
    controller, a child "HardwareCtrlMaps" with one "HardwareCtrlMap" per
    map, and "ActiveMap" (64-bit, only while a map is active).

    The data module makes and owns the one instance.  Message thread only
    (including the quick-assign timer). */
class ControllerManager : public juce::ChangeBroadcaster,
                          public ControllableHost,
                          private juce::Timer
{
public:
    /** Empty lists, quick assign off; then the default map (resetToDefaultMap). */
    explicit ControllerManager (DataModule& dataModule);

    /** Clears weak references, then deletes the maps and the controllers. */
    ~ControllerManager() override;

    DataModule& getDataModule() const noexcept { return dataModule; }

    //==========================================================================
    /** Deletes all controllers and maps, then makes one map named "Default
        Controller Map" and activates it.  At start-up and project close. */
    void resetToDefaultMap();

    /** The controllers and the maps, in order of creation or loading. */
    juce::OwnedArray<VrController>& getControllers() noexcept { return controllers; }
    juce::OwnedArray<ControllerMap>& getMaps() noexcept { return maps; }

    /** Appends a new controller (taking ownership), marks the project
        changed and sends a change message.  Null for null. */
    VrController* addController (std::unique_ptr<VrController> controller);

    /** Deletes the controller when it is in the list (the project marked
        changed); a change message in any case. */
    void removeController (VrController* controller);

    /** Appends a new, inactive map of that name, marks the project changed
        and sends the map's and the manager's change messages. */
    ControllerMap* addMap (const juce::String& name);

    /** Deletes the map when it is in the list and not the last one (the
        project marked changed); when it was the active one the first map
        becomes active.  A change message follows a deletion. */
    void removeMap (ControllerMap* map);

    /** Marks the project changed (the data module's edit mark, which the
        project collects).  Every change of what the project stores of the
        controllers calls it: controllers added, removed, renamed or loaded
        from a file, their device or OSC settings, controls added, removed,
        renamed, learned or edited, presets stored, maps added, removed,
        renamed, duplicated or made active, assignments made or removed,
        select mode and transforms edited.  Nothing while the manager itself
        rebuilds its lists (resetToDefaultMap, loadFromProject). */
    void markEdited() noexcept;

    /** Makes a controller of a kind from its factory. */
    using ControllerFactory = std::function<std::unique_ptr<VrController> (DataModule&)>;

    /** Registers the kind whose getTypeName is typeName. */
    void addControllerType (const juce::String& typeName, ControllerFactory factory);

    /** A controller of the tree's "ControllerType" ("generic" when missing),
        appended to the list and then read from the tree (asNew: it keeps its
        fresh uID).  Null, and nothing made, for a type that is not
        registered.  No change message. */
    VrController* createControllerFromTree (const juce::ValueTree& tree, bool asNew);

    /** Reads a controller file ("*.ctrl2") with the bounded reader and makes
        a new controller from it (asNew), then sends a change message.  A
        file that cannot be read whole, that holds no "VRController" tree or
        a kind that is not known, is reported ("Load Controller From File")
        and nothing changes.  Null on failure. */
    VrController* loadControllerFromFile (const juce::File& file);

    //==========================================================================
    /** The active map; null when none is active. */
    ControllerMap* getActiveMap() const;

    /** Nothing for null.  Otherwise deactivates the current active map,
        activates the given one (its assignments attach and send feedback;
        another map than the active one marks the project changed) and
        sends a change message; the active map again resends all its
        feedback. */
    void setActiveMap (ControllerMap* map);

    /** The map's name, or "No Map Selected" when the reference is empty. */
    static juce::String getMapDisplayName (const juce::WeakReference<ControllerMap>& map);

    /** A copy of the map, appended to the list: the same assignments and
        transforms, its own freshly drawn mapId (unlike every map there is),
        the name followed by " Copy".  The copy is not active, so its
        assignments are detached.  Null for null. */
    ControllerMap* duplicateMap (ControllerMap* source);

    //==========================================================================
    /** The controllable with that id: the program actions, then every chain
        (with its plug-ins), then every loaded plug-in; null when none has
        it. */
    virtual VrControllable* findControllableById (const juce::String& controllableId);

    /** The program actions, which the user interface makes at start-up;
        held weakly. */
    void setProgramActions (VrControllable* programActions);
    VrControllable* getProgramActions() const;

    /** The application commands, listed and invoked by the program actions;
        null until they are made. */
    ProgramCommands* getProgramCommands() const;

    /** The first control with that id, in controller order, among the
        controllers whose uID is controllerUid (every controller for 0). */
    VrControl* findControl (int controlId, int controllerUid) const;

    /** "ControlParameterList" with "ProgramActionsTree" (the program
        actions' nodes) and "PluginTree" (each chain with its own nodes and
        then its plug-ins, then the plug-ins outside chains). */
    juce::ValueTree createParameterTree();

    //==========================================================================
    /** Appends the controller part to the project tree. */
    void saveToProject (juce::ValueTree& parent) const;

    /** Deletes every map and controller, then reads the controller part of
        the project tree: controllers before maps (maps find their controls
        by id), each loaded map detached, then the map named by "ActiveMap"
        made active (none when it is missing or names no map).  A change
        message follows. */
    void loadFromProject (const juce::ValueTree& parent);

    //==========================================================================
    /** Makes this parameter the "Touch'n Turn" target and sends the value to
        the control that the active map binds to the "Touch'n Turn" program
        action. */
    void setTouchAndTurnTarget (VrControllable* controllable, int parameterId, float value) override;

    /** What a controllable's changed parameter sets off: setTouchAndTurnTarget,
        then, while quick assign is on, setLastTouchedParameter and
        quickAssign. */
    void parameterTouched (VrControllable* controllable, int parameterId, float value) override;

    /** Takes the controllable's assignments out of every map (active or not). */
    void removeAssignmentsFor (const juce::String& controllableId) override;

    /** The active map resends the controllable's feedback. */
    void refreshFeedbackFor (const juce::String& controllableId) override;

    /** The "Touch'n Turn" target; null when none was touched or it is gone. */
    VrControllable* getTouchAndTurnTarget() const;
    int getTouchAndTurnParameterId() const noexcept { return touchTurnParameterId; }

    //==========================================================================
    bool isQuickAssignOn() const noexcept { return quickAssignOn; }

    /** Switches quick assign on (it ends by itself at the fifth 1000 ms tick
        after it was switched on or after the last assignment) or off. */
    void toggleQuickAssign();

    /** Recorded by a control that moved, and by a controllable whose
        parameter changed, while quick assign is on; each then runs
        quickAssign.  Both are held weakly: a control or controllable that
        goes in the meantime is simply no longer there.  A parameter change
        made while a control's movement is being applied is not recorded as
        a touch. */
    void setLastMovedControl (VrControl* control);
    void setLastTouchedParameter (VrControllable* controllable, int parameterId);

    /** Set by a control while its listeners apply its movement; null when
        no movement is being applied. */
    void setMovingControl (VrControl* control) noexcept { movingControl = control; }

    /** The assignment step: binds the last moved control to the last
        touched parameter in the active map (removing the control's other
        bindings there), unless either is missing, the control was just
        assigned, or the parameter was just assigned. */
    void quickAssign();

private:
    void timerCallback() override;
    void resetQuickAssignState();
    void deleteMapsAndControllers();

    int quickAssignTicks = 0;
    juce::OwnedArray<VrController> controllers;
    juce::OwnedArray<ControllerMap> maps;
    juce::WeakReference<ControllerMap> activeMap;
    DataModule& dataModule;
    std::map<juce::String, ControllerFactory> factories;
    juce::WeakReference<VrControllable> programActions;
    bool quickAssignOn = false;
    bool rebuilding = false;
    juce::WeakReference<VrControllable> lastTouchedControllable, prevControllable;
    juce::WeakReference<VrControllable> touchTurnTarget;
    int touchTurnParameterId = 0;
    int lastTouchedParameterId = 0;
    int prevParameterId = 0;
    juce::WeakReference<VrControl> prevControl, lastMovedControl;
    VrControl* movingControl = nullptr;

    JUCE_DECLARE_WEAK_REFERENCEABLE (ControllerManager)
    JUCE_DECLARE_NON_COPYABLE (ControllerManager)
};
