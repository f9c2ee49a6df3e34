/*
 * Keeps a controller's controls and its map presets, and carries both to and from a value tree,
 * which serves the project as well as single controller files. Edits made through the setters and
 * the add and remove methods are reported to the controller manager as project changes, while
 * loading writes the name and uid directly and so reports nothing for them. Controls are owned
 * here and handed out as weak references.
 */
#include "control/VrController.h"
#include "base/PromptService.h"
#include "base/SafeFileWriter.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMapPreset.h"
#include "control/maps/ControllerMapPresetList.h"
#include "control/VrControl.h"
#include "engine/ids/ControllableIds.h"
#include "engine/ids/ProjectIds.h"
#include "library/DataModule.h"

VrController::VrController (DataModule& owner)
    : dataModule (owner), uid (VrControl::drawId()), presets (std::make_unique<ControllerMapPresetList> (*this))
{
}

VrController::~VrController()
{
    // Weak references turn null first; the presets, which were built with a reference to this
    // controller, go while the controls still exist.
    masterReference.clear();
    presets.reset();

    for (int i = controls.size(); --i >= 0;)
        controls.remove (i);
}

ControllerManager* VrController::getControllerManager() const
{
    return dataModule.getControllerManager();
}

void VrController::markEdited() const
{
    // Without a manager the edit goes unrecorded, and nothing else happens.
    if (auto* manager = getControllerManager())
        manager->markEdited();
}

void VrController::setName (const juce::String& newName)
{
    if (newName == name)
        return;
    name = newName;
    markEdited();
}

//==============================================================================
void VrController::addControl (VrControl* control)
{
    // The list deletes what it holds, so a control entered twice would be deleted twice. A null or
    // repeated control still leads to the change message below.
    if (control != nullptr && ! controls.contains (control))
    {
        controls.add (control);
        markEdited();
    }

    sendChangeMessage();
}

VrControl* VrController::addControlOfStyle (VrControl* control, int controlStyle)
{
    control->setControlStyle (controlStyle);

    if (controlStyle == VrControl::fader)
        control->getTransform().expCurve = true;

    switch (controlStyle)
    {
        case VrControl::knob: control->setName ("Knob"); break;
        case VrControl::fader: control->setName ("Fader"); break;
        case VrControl::button: control->setName ("Button"); break;
        default: control->setName ("Control"); break;
    }

    addControl (control);
    return control;
}

juce::Array<juce::WeakReference<VrControl>> VrController::getControlsWeakly() const
{
    // Weak entries let a caller keep the result while controls are deleted: such an entry then
    // reads as null.
    juce::Array<juce::WeakReference<VrControl>> result;
    for (auto* control : controls)
        result.add (control);
    return result;
}

void VrController::removeControl (VrControl* control)
{
    if (control == nullptr)
        return;

    control->removeAllChangeListeners();

    if (controls.contains (control))
    {
        // This deletes the control, so the pointer must not be used from here on.
        controls.removeObject (control);
        markEdited();
    }

    sendChangeMessage();
}

VrControllable* VrController::findControllable (const juce::String& controllableId) const
{
    auto* manager = getControllerManager();
    return manager != nullptr ? manager->findControllableById (controllableId) : nullptr;
}

//==============================================================================
void VrController::saveToTree (juce::ValueTree& tree)
{
    using namespace ControllableIds;

    tree.setProperty (ControllerName, name, nullptr);
    tree.setProperty (ControllerType, getTypeName(), nullptr);
    tree.setProperty (uID, (juce::int64) uid, nullptr);

    juce::ValueTree controlsTree (Controls);
    for (auto* control : controls)
    {
        juce::ValueTree controlTree (ProjectIds::HardwareControl);
        control->saveToTree (controlTree);
        controlsTree.appendChild (controlTree, nullptr);
    }
    tree.appendChild (controlsTree, nullptr);

    juce::ValueTree presetsTree (MapPresets);
    presets->saveToTree (presetsTree);
    tree.appendChild (presetsTree, nullptr);
}

void VrController::loadFromTree (const juce::ValueTree& tree, bool asNew)
{
    using namespace ControllableIds;

    if (! tree.isValid())
        return;

    if (tree.hasProperty (ControllerName))
        name = tree[ControllerName].toString();

    // With asNew the uid drawn in the constructor stays. Control ids are still read from the tree,
    // so when one file is loaded twice, the uid is what tells the two sets of controls apart.
    if (! asNew && tree.hasProperty (uID))
        uid = (int) (juce::int64) tree[uID];

    const auto controlsTree = tree.getChildWithName (Controls);
    // A tree without a "Controls" child is taken to hold the controls directly as its own
    // children; no presets are read in that case.
    if (! controlsTree.isValid())
    {
        readControls (tree);
        return;
    }

    readControls (controlsTree);

    if (const auto presetsTree = tree.getChildWithName (MapPresets); presetsTree.isValid())
    {
        presets->loadFromTree (presetsTree);
        // Done after loading and with the uid settled above, so that the presets follow this
        // controller even when it kept a fresh uid.
        presets->setParentControllerId (uid);
    }
}

void VrController::readControls (const juce::ValueTree& parent)
{
    // Button is only a starting style: loadFromTree replaces it when the child stores a
    // "ControlStyle". A child for which createControl returns null is skipped. Controls already in
    // the list are not cleared first.
    for (const auto& child : parent)
        if (auto* control = createControl (VrControl::button))
            control->loadFromTree (child);
}

juce::Result VrController::saveToFile (const juce::File& file)
{
    // The tree type matters, since the manager refuses a controller file that holds no
    // "VRController" tree.
    juce::ValueTree tree (ControllableIds::VRController);
    saveToTree (tree);

    // The whole tree is serialised in memory first, so the writer receives the complete data in
    // one call and its result covers the entire save.
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return SafeFileWriter::write (file, out.getData(), out.getDataSize());
}

void VrController::saveWithFileChooser()
{
    const auto file = PromptService::get().chooseFileToSave (
        TRANS ("Save Controller"), juce::File::getSpecialLocation (juce::File::userHomeDirectory), "*.ctrl2");
    // No file means the user cancelled, which ends the save without a message.
    if (! file.has_value())
        return;

    if (const auto result = saveToFile (*file); result.failed())
        PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Save Controller"),
                                          TRANS ("The controller") + " \"" + name + "\" "
                                              + TRANS ("could not be saved to") + " \"" + file->getFullPathName()
                                              + "\".\n\n" + result.getErrorMessage());
}

//==============================================================================
void VrController::createMapPreset (const juce::String& controllableId, ControllerMap* map)
{
    // Both are checked before the prompt, so the user is not asked for a name that could not be
    // used.
    auto* controllable = findControllable (controllableId);
    if (map == nullptr || controllable == nullptr)
        return;

    juce::String presetName ("New Preset");
    if (! PromptService::get().askForName (TRANS ("New Preset Name"), TRANS ("Preset Name"), presetName))
        return;

    // A name already in the list reuses that preset and stores the map's current state into it; a
    // new preset is added only for an index below 0, as 0 is a valid position.
    const int index = presets->findPresetByName (presetName);
    auto* preset = index >= 0 ? presets->getPreset (index) : presets->addNewPreset();
    preset->name = presetName;
    preset->storeFromMap (*this, map, controllable);
    markEdited();
}
