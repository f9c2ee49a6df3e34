#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ControllerManager;
class ControllerMap;
class ControllerMapPresetList;
class DataModule;
class VrControl;
class VrControllable;

/** One hardware or network control surface: a MIDI or an OSC controller.

    The base holds what every kind shares: the name, the owned controls (in
    order of creation), the identity "uID" by which assignments and presets
    name the controller, the list of controller-map presets, and the
    controller tree that goes into the project ("HardwareController") and
    into a controller file ("*.ctrl2": the binary value-tree stream of a
    "VRController" tree, nothing before or after it).  A kind adds its
    device settings (as further properties of the tree, after the base's),
    its controls, the way incoming messages reach them and the way feedback
    values go out.

    Controller tree: properties "ControllerName", "ControllerType" (the
    kind's type name) and "uID" (64-bit), then the kind's own; children
    "Controls" (one "HardwareControl" per control, in order) and
    "MapPresets" (the preset list).

    Controllers are owned by the controller manager and held elsewhere
    through weak references.  Message thread only. */
class VrController : public juce::ChangeBroadcaster
{
public:
    /** No name, no controls, a freshly drawn uID and an empty preset list. */
    explicit VrController (DataModule& dataModule);

    /** Clears weak references first, then deletes the preset list and the
        controls, from the last to the first. */
    ~VrController() override;

    //==========================================================================
    /** "Midi Controller", "OSC Controller", ...: also the "ControllerType"
        of the tree, by which the controller manager makes the right kind. */
    virtual juce::String getTypeName() const = 0;

    /** "MIDI", "OSC", ... */
    virtual juce::String getShortTypeName() const = 0;

    /** Makes a control of the style (0 knob, 1 fader, 2 button, other
        generic), adds it with addControl and returns it. */
    virtual VrControl* createControl (int controlStyle) = 0;

    /** Sends a feedback value of one of its controls to the hardware or
        peer. */
    virtual void sendControlValue (VrControl* control, const float& value) = 0;

    /** Writes the controller tree into the given tree.  A kind calls this
        first and then adds its own properties. */
    virtual void saveToTree (juce::ValueTree& tree);

    /** Reads a controller tree: the name, the uID unless asNew (a controller
        loaded as new keeps its fresh uID and so stays separate from the one
        it was saved from), then the controls, appended to those it has: each
        child of "Controls" is made with createControl (2) and reads its
        child.  The presets follow from "MapPresets"; every stored
        assignment of them is then given this controller's uID.  A tree
        without "Controls" (an older layout) has its controls as direct
        children, and no presets are read.  An invalid tree changes nothing.
        A kind calls this first, then reads its own properties and
        reconnects its device. */
    virtual void loadFromTree (const juce::ValueTree& tree, bool asNew);

    /** Writes the controller file through the safe writer: the old file
        stays whole when anything fails, and the result says why. */
    virtual juce::Result saveToFile (const juce::File& file);

    //==========================================================================
    /** Appends a control (taking ownership), marks the project changed and
        sends a change message. */
    void addControl (VrControl* control);

    /** Null does nothing.  Otherwise the control's change listeners are
        removed and, when it is one of this controller's, it is deleted (the
        project marked changed); a change message follows in either case. */
    void removeControl (VrControl* control);

    const juce::OwnedArray<VrControl>& getControls() const noexcept { return controls; }

    /** The controls as they are now, held weakly: for walks during which
        the controls' listeners may add, remove or delete controls. */
    juce::Array<juce::WeakReference<VrControl>> getControlsWeakly() const;

    /** What a kind's createControl does with its new control: sets the
        style (a fader gets the squared curve), names it "Knob" (0),
        "Fader" (1), "Button" (2) or "Control" (any other style) and adds
        it with addControl.  Returns it. */
    VrControl* addControlOfStyle (VrControl* control, int controlStyle);

    //==========================================================================
    /** The controllable with that id, through the controller manager. */
    VrControllable* findControllable (const juce::String& controllableId) const;

    /** Stores the map's assignments of one controllable as a named preset:
        asks for the name ("New Preset Name", "Preset Name", proposing
        "New Preset"); a preset of that name is overwritten, whatever type
        it had, else a new one is appended.  Nothing happens without a map,
        for an id that no controllable has, or when the name is cancelled. */
    void createMapPreset (const juce::String& controllableId, ControllerMap* map);

    /** Asks for a file ("Save Controller", "*.ctrl2") and saves to it as
        chosen; a failed save is reported to the user. */
    void saveWithFileChooser();

    //==========================================================================
    const juce::String& getName() const noexcept { return name; }
    /** A new name marks the project changed (markEdited). */
    void setName (const juce::String& newName);

    /** Marks the project changed through the controller manager: called by
        every change of what the controller stores (its name, controls,
        presets and a kind's device settings). */
    void markEdited() const;

    /** Assignments and presets name the controller by it. */
    int getUid() const noexcept { return uid; }

    ControllerMapPresetList& getPresetList() const noexcept { return *presets; }
    DataModule& getDataModule() const noexcept { return dataModule; }

    /** The data module's controller manager; null while it is being made
        or taken down. */
    ControllerManager* getControllerManager() const;

private:
    void readControls (const juce::ValueTree& parent);

    juce::String name;
    juce::OwnedArray<VrControl> controls;
    DataModule& dataModule;
    int uid;
    std::unique_ptr<ControllerMapPresetList> presets;

    JUCE_DECLARE_WEAK_REFERENCEABLE (VrController)
    JUCE_DECLARE_NON_COPYABLE (VrController)
};
