/*
 * Turns the running rig into one value tree for a save and rebuilds the rig from such a tree for a
 * load. Opening goes through closeProject, which reads the new file first, asks about unsaved
 * changes, tears the rig down and then hands the tree to loadProjectTree. Plug-ins that could not
 * be created are kept as stored trees and woven into the next save. The members changed, busy and
 * changesToAbsorb are shared by these paths and decide whether the project counts as edited.
 * Closing and loading run the message loop in between, so other callbacks can arrive halfway.
 */
#include "library/project/VrProject.h"
#include "base/AppData.h"
#include "base/BinaryValueTreeReader.h"
#include "base/ProgramSettings.h"
#include "base/PromptService.h"
#include "base/RegularFileReader.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"
#include "control/ControllerManager.h"
#include "cues/list/CueListManager.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/ids/ControllableIds.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "engine/midi/MidiHandler.h"
#include "engine/routing/PatchContainer.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "library/plugins/PluginSlots.h"
#include "library/plugins/PluginManager.h"
#include "library/project/ProjectUiHost.h"
#include "library/project/TemplateDialogs.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include <algorithm>
#include <set>
#include <utility>
#include <vector>

namespace
{
const juce::String recentProjectsFileName ("RecentProjects.xml");
// Applied both when the stored list is read and when an entry is added.
constexpr int maxRecentProjects = 10;
constexpr int pauseBeforeCloseMs = 50;
constexpr int pauseBeforeLoadMs = 100;

// This is no plain sleep: messages are dispatched meanwhile, so the progress overlay can be
// painted and user commands can arrive inside the caller. closeProject sets busy before its pause
// for that reason. Must be called on the message thread.
void runMessageLoopFor (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

bool getSetting (const juce::String& key, bool defaultValue)
{
    return ProgramSettings::get().getBoolValue (key, defaultValue);
}

/** The stored id of a "Plugin" tree, or 0 when it holds none that fits. */
int storedPluginId (const juce::ValueTree& plugin)
{
    // Read as text and then as 64 bits, so that a number too large for an int is refused and not
    // wrapped: 3000000000 gives 0, as do a missing property and a negative one.
    const auto stored = plugin[ProjectIds::pluginUid].toString().getLargeIntValue();
    return stored > 0 && stored <= 0x7fffffff ? (int) stored : 0;
}

/** The stored id of a "Chain" tree (its settings' id), or 0. */
int storedChainId (const juce::ValueTree& chain)
{
    const auto settings = chain.getChildWithName (ProjectIds::ChainSettings)
                              .getChildWithName (ProjectIds::ProcessorSettingsContainer);
    // When either child is missing the node is invalid, its property reads as empty text, and the
    // result is 0.
    const auto stored = settings[ProjectIds::id].toString().getLargeIntValue();
    return stored > 0 && stored <= 0x7fffffff ? (int) stored : 0;
}

// Picks the best label the stored tree offers. A plug-in named "Lead" of type "Reverb" becomes
// "Lead (Reverb)"; equal or missing types give the name alone; without a name the type stands in,
// and without that the type id.
juce::String missingPluginName (const juce::ValueTree& plugin)
{
    const auto name = plugin[ProjectIds::pluginName].toString();
    const auto type = plugin[ProjectIds::pluginTypeName].toString();
    if (name.isEmpty())
        return type.isNotEmpty() ? type : plugin[ProjectIds::pluginTypeId].toString();
    return type.isEmpty() || type == name ? name : name + " (" + type + ")";
}

/** Inserts a copy of item among parent's children at position, or last. */
void insertAt (juce::ValueTree& parent, const juce::ValueTree& item, int position)
{
    // A copy is inserted because a tree node can have only one parent, and the kept original is
    // needed again at the next save. Position 5 among 3 children is lowered to 3, which appends.
    parent.addChild (item.createCopy(), juce::jmin (position, parent.getNumChildren()), nullptr);
}

/** Puts a missing plug-in's entry back into a stored plug-in order
    ("ProcessorOrder" of a chain's settings node) at its place, so that a
    chain that finds the plug-in again keeps it where it stood. */
void insertIntoOrder (const juce::ValueTree& settingsNode, const juce::ValueTree& plugin, int position)
{
    // This is a handle to the same node, so the entry added below appears in the caller's tree. A
    // chain stored without an order gets none here.
    auto order = settingsNode.getChildWithName (ProjectIds::ProcessorOrder);
    if (! order.isValid())
        return;

    // An id that is listed already keeps its place, so the order never gets a second entry for it
    // from here.
    const auto id = plugin[ProjectIds::pluginUid].toString().getLargeIntValue();
    for (const auto& plug : order)
        if (plug[ProjectIds::id].toString().getLargeIntValue() == id)
            return;

    juce::ValueTree plug (ProjectIds::plug);
    plug.setProperty (ProjectIds::id, id, nullptr);
    plug.setProperty (ProjectIds::type, plugin[ProjectIds::pluginTypeId].toString(), nullptr);
    insertAt (order, plug, position);
}

/** Adds to target every connection of source that it lacks. */
void addMissingConnections (PatchContainer& target, const PatchContainer& source)
{
    // Both containers go on holding objects of their own, since a copy of the point is added. An
    // output is created in target only when a connection it lacks needs it, which leaves outputs
    // without connections out.
    for (auto* output : source.getOutputs())
        for (auto* point : output->points)
            if (! target.containsConnection (point->outputNodeId, point->outputChannelId, point->inputNodeId,
                                             point->inputChannelId))
            {
                auto* into = target.findOutput (output->nodeId, output->channelId);
                if (into == nullptr)
                    into = &target.appendOutput (output->nodeId, output->channelId);
                into->points.add (new PatchPoint (*point));
            }
}

void refuseLoad (const juce::Result& why)
{
    PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Can't load project"),
                                      why.getErrorMessage());
}
} // namespace

//==============================================================================
VrProject::VrProject (DataModule& owner)
    : dataModule (owner)
{
    // The core may be null, and then only the cue lists and the processor add and remove events
    // report to the project. Whatever is registered here must be taken off again in the
    // destructor.
    if (auto* core = dataModule.getAudioCore())
    {
        core->addChangeListener (this);
        core->getRouter().addChangeListener (this);
        core->getChainManager().addChangeListener (this);
    }
    dataModule.getCueListManager().addChangeListener (this);
    dataModule.addProcessorAddRemoveListener (this);
}

// Unregisters in the reverse order of the constructor. A broadcaster that still held this listener
// would call into a destroyed object, so the data module and its core must outlive the project.
VrProject::~VrProject()
{
    dataModule.removeProcessorAddRemoveListener (this);
    dataModule.getCueListManager().removeChangeListener (this);
    if (auto* core = dataModule.getAudioCore())
    {
        core->getChainManager().removeChangeListener (this);
        core->getRouter().removeChangeListener (this);
        core->removeChangeListener (this);
    }
}

// Change messages are delivered later on the message thread, and repeated ones from the same
// broadcaster can be merged. Those caused by a close or a load therefore arrive after it has
// cleared the flag, which is why they are counted and not simply ignored while busy.
void VrProject::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The rebuild after a close or a load sends a few messages of its own:
    // those are counted off without touching the flag, so a change the user
    // made in the meantime is not wiped.
    if (changesToAbsorb > 0)
        --changesToAbsorb;
    else
        markChanged();
}

bool VrProject::hasChanged() const noexcept
{
    // Looks at the pending edit marks without taking them, so asking does not alter the state.
    // During a close the marks come from the teardown and are left out of the answer.
    return changed || (! busy && dataModule.hasProcessorEdits());
}

void VrProject::collectProcessorEdits()
{
    // A close or a load drops the marks of its own rebuild when it ends.
    if (! busy && dataModule.takeProcessorEdits())
        markChanged();
}

void VrProject::dropProcessorEdits()
{
    // The answer is ignored on purpose: the marks go, while changed keeps the value the caller has
    // given it.
    dataModule.takeProcessorEdits();
}

juce::String VrProject::getProjectName() const
{
    return currentFile.existsAsFile() ? currentFile.getFileNameWithoutExtension() : TRANS ("No Project");
}

//==============================================================================
juce::ValueTree VrProject::createProjectTree (bool asTemplate)
{
    // Builds the tree that every kind of save writes: project, template and backup. Without an
    // audio core the children are still created, mostly empty, so the file keeps its shape. The
    // missing plug-ins are merged at the end, once the lists they are inserted into are filled.
    auto* core = dataModule.getAudioCore();

    juce::ValueTree root (ProjectIds::VelarionProjectFile);
    root.setProperty (ProjectIds::ProjectFileVersion, fileVersion, nullptr);
    root.setProperty (ProjectIds::appVersion, SettingsKeys::appVersionText, nullptr);
    root.setProperty (ProjectIds::description, description, nullptr);
    root.setProperty (ProjectIds::isTemplate, asTemplate, nullptr);

    // Runs the fill function at once, before the child is appended, so the captured references
    // need to last only for the call.
    const auto append = [&root] (const juce::Identifier& type, const std::function<void (juce::ValueTree&)>& fill)
    {
        juce::ValueTree child (type);
        fill (child);
        root.appendChild (child, nullptr);
    };

    append (ProjectIds::AudioMidiHardware, [core] (juce::ValueTree& child) {
        if (core != nullptr)
            core->writeToValueTree (child);
    });

    append (ProjectIds::projectSettings, [this, core] (juce::ValueTree& child) {
        if (core != nullptr)
            core->writeBufferSize (child);
        else
            child.setProperty (ProjectIds::BufferSize, AudioCore::bufferSizeWithoutDevice, nullptr);
        // The next number, not the last one used. A backup carries its own number here, because
        // the auto-save tick raises the counter after the file is written.
        child.setProperty (ProjectIds::AutoSaveCounter, autoSave.getNextNumber(), nullptr);
        const auto& options = dataModule.getProjectOptions();
        child.setProperty (ProjectIds::setBypassWhenEnabled, options.setBypassWhenEnabled, nullptr);
        child.setProperty (ProjectIds::useSIPmode, options.useSIPmode, nullptr);
    });

    // Plug-ins inside chains are written by their chains.
    append (ProjectIds::Plugins, [this] (juce::ValueTree& child) {
        // A plug-in inside a chain must be skipped, or the next load would create it once here and
        // once more with its chain.
        for (auto* slot : dataModule.getPluginManager().getLoadedPlugins())
            if (! slot->isInsideChain())
            {
                juce::ValueTree plugin (ProjectIds::Plugin);
                slot->writeToValueTree (plugin);
                child.appendChild (plugin, nullptr);
            }
    });

    append (ProjectIds::Chains, [core] (juce::ValueTree& child) {
        if (core != nullptr)
            core->getChainManager().writeToValueTree (child);
    });

    append (ProjectIds::WindowManager, [this] (juce::ValueTree& child) { writeUserInterfaceChild (child); });
    append (ProjectIds::Workspaces, [this] (juce::ValueTree& child) { writeUserInterfaceChild (child); });

    append (ProjectIds::TempoAndSync, [core] (juce::ValueTree& child) {
        if (core != nullptr)
            core->writeTransportToValueTree (child);
    });

    append (ProjectIds::GlobalSnapshots, [this] (juce::ValueTree& child) {
        if (auto* list = dataModule.getGlobalSnapshotList())
            list->writeToValueTree (child);
    });

    append (ProjectIds::GlobalSnapshot, [this] (juce::ValueTree& child) {
        // A temporary snapshot of the rig as it stands now. recallLiveState applies it at the next
        // load, after the plug-ins and chains have been created.
        GlobalSnapshot live (&dataModule, uiHost != nullptr ? uiHost->getSnapshotUiHost() : nullptr, nullptr);
        live.captureCurrentState();
        live.writeToValueTree (child);
    });

    append (ProjectIds::CueLists, [this] (juce::ValueTree& child) { dataModule.getCueListManager().saveToProject (child); });

    // The controller manager fills its child with its own two children
    // ("HardwareControllers", "HardwareCtrlMaps") and "ActiveMap".
    append (ProjectIds::HardwareControllers,
            [this] (juce::ValueTree& child) { dataModule.getControllerManager()->saveToProject (child); });

    append (ProjectIds::WireView, [this] (juce::ValueTree& child) { writeUserInterfaceChild (child); });
    append (ProjectIds::uiComp, [this] (juce::ValueTree& child) { writeUserInterfaceChild (child); });

    // These are handles to nodes inside root, so what writeMissingPlugins inserts through them
    // ends up in the tree that is returned.
    auto plugins = root.getChildWithName (ProjectIds::Plugins);
    auto chains = root.getChildWithName (ProjectIds::Chains);
    auto liveState = root.getChildWithName (ProjectIds::GlobalSnapshot);
    writeMissingPlugins (plugins, chains, liveState);

    return root;
}

void VrProject::writeUserInterfaceChild (juce::ValueTree& child)
{
    const auto type = child.getType();
    // The interface has the first say. When it is absent or declines, the part loaded from the
    // file is written back, and with nothing kept the child goes into the file as it is.
    if (uiHost != nullptr && uiHost->writeProjectChild (child))
        return;

    if (const auto kept = keptChildren.find (type.toString()); kept != keptChildren.end())
        child.copyPropertiesAndChildrenFrom (kept->second.createCopy(), nullptr);
}

void VrProject::readUserInterfaceChild (const juce::ValueTree& root, const juce::Identifier& type)
{
    // Erased before anything else, so that a part kept from an earlier file cannot be written into
    // this project when the new file has no such child.
    keptChildren.erase (type.toString());

    const auto child = root.getChildWithName (type);
    // The host is asked even when the file holds no such child, which lets it reset the part. The
    // child is kept only when the host declines it.
    if (uiHost != nullptr && uiHost->readProjectChild (type, child))
        return;

    if (child.isValid())
        keptChildren[type.toString()] = child.createCopy();
}

// Saves with messages to the user. It does not set currentFile: the callers do so after a success,
// so a failed "Save as" leaves the project tied to its former file.
juce::Result VrProject::doSaveProject (const juce::File& file, bool updateRecent, bool asTemplate)
{
    juce::Logger::writeToLog ("doSaveProject");

    // What was edited before the tree is built is saved with it; a mark
    // left while the file is written stays for the next save.
    collectProcessorEdits();
    // The flag is still set at this point and is cleared only after a successful write, so a
    // failure leaves the project marked as changed.
    auto result = writeProjectFile (file, asTemplate);
    if (result.failed())
    {
        juce::Logger::writeToLog ("Project not saved: " + result.getErrorMessage());
        PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Project not saved"),
                                          TRANS ("The project could not be saved to") + " "
                                              + file.getFullPathName() + ":\n" + result.getErrorMessage() + "\n"
                                              + TRANS ("The file on disk was left as it was."));
        return result;
    }

    // The changed flag belongs to this branch as well: a call with updateRecent false writes a
    // copy, and the project still counts as unsaved.
    if (updateRecent)
    {
        addToRecentProjects (file);
        changed = false;
        sendChangeMessage();
    }

    juce::Logger::writeToLog ("Saved project");
    return result;
}

// Writes without a prompt and without touching the title, the changed flag or the recent list,
// which suits auto-save and templates. The tree is serialised completely in memory first, so the
// file is not involved until every byte is there.
juce::Result VrProject::writeProjectFile (const juce::File& file, bool asTemplate)
{
    const auto tree = createProjectTree (asTemplate);
    juce::MemoryOutputStream stream;
    tree.writeToStream (stream);
    return SafeFileWriter::write (file, stream.getData(), stream.getDataSize());
}

juce::File VrProject::getChooserFolder (const juce::File& preferred)
{
    // Tries the preferred folder, then the folder of the most recent project, then the home
    // folder. A folder that has been deleted or unmounted falls through to the next.
    if (preferred.isDirectory())
        return preferred;

    const auto newest = getRecentProjectFile (0).getParentDirectory();
    if (newest != juce::File() && newest.isDirectory())
        return newest;

    return juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

bool VrProject::saveProject()
{
    // A save command can arrive while closeProject runs the message loop. Saving then would write
    // a rig that is partly taken down over the user's file.
    if (busy)
        return false;

    // A titled project whose file has disappeared from disk is treated like an untitled one and
    // asks for a place.
    auto target = currentFile;
    if (! target.existsAsFile())
    {
        auto chosen = PromptService::get().chooseFileToSave (TRANS ("Save project"), getChooserFolder ({}), filePattern);
        if (! chosen.has_value())
            return false;
        // Makes sure of the extension: "Show" becomes "Show.rack2", and a different extension is
        // replaced, so "Show.old" becomes "Show.rack2" too.
        target = chosen->hasFileExtension (fileExtension) ? *chosen : chosen->withFileExtension (fileExtension);
    }

    if (doSaveProject (target, true, false).failed())
        return false;

    // The title moves to the new file only now that the file has been written.
    currentFile = target;
    return true;
}

bool VrProject::saveProjectAs()
{
    if (busy)
        return false;

    // Starts in the project's own folder when it has a file; an empty file makes getChooserFolder
    // fall back to the recent projects or the home folder.
    auto chosen = PromptService::get().chooseFileToSave (
        TRANS ("Save project as"),
        getChooserFolder (currentFile.existsAsFile() ? currentFile.getParentDirectory() : juce::File()), filePattern);
    if (! chosen.has_value())
        return false;

    const auto target = chosen->hasFileExtension (fileExtension) ? *chosen : chosen->withFileExtension (fileExtension);
    if (doSaveProject (target, true, false).failed())
        return false;

    currentFile = target;
    return true;
}

// Renames the file on disk and leaves its content alone, so unsaved changes stay unsaved. An
// untitled project has no file to rename and returns at once.
void VrProject::renameProject()
{
    if (! currentFile.existsAsFile())
        return;

    auto name = getProjectName();
    if (! PromptService::get().askForName (TRANS ("Rename Project"), TRANS ("New Name"), name))
        return;

    // The name is a name, never a path.
    const auto legalName = juce::File::createLegalFileName (name.trim()).trim();
    // The extension is appended and not exchanged, so a name with a dot survives: "Show 1.5"
    // becomes "Show 1.5.rack2".
    const auto target = currentFile.getSiblingFile (legalName + fileExtension);

    const auto fail = [&target] (const juce::String& why) {
        PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Project not renamed"),
                                          TRANS ("The project could not be renamed to") + " "
                                              + target.getFileName().quoted() + ". " + why);
    };

    if (legalName.isEmpty() || legalName.containsOnly ("."))
        return fail (TRANS ("That is not a usable file name."));
    // Has to come before the question about replacing, because the current file exists and would
    // otherwise be reported as being in its own way.
    if (target == currentFile)
        return;
    if (target.isDirectory())
        return fail (TRANS ("A folder of that name is in the way."));
    if (target.exists()
        && ! PromptService::get().askOkCancel (juce::MessageBoxIconType::WarningIcon, TRANS ("Replace project?"),
                                               TRANS ("A project named") + " " + target.getFileName().quoted() + " "
                                                   + TRANS ("already exists in that folder. Do you want to replace it?"),
                                               TRANS ("Replace"), TRANS ("Cancel")))
        return;

    // One rename: the other file is replaced only once the move succeeds.
    if (! currentFile.replaceFileIn (target))
        return fail (TRANS ("The file could not be moved."));

    // Keeps the old path while the title changes, since the recent list is searched for it. The
    // change message lets listeners show the new name.
    const auto renamed = std::exchange (currentFile, target);
    replaceInRecentProjects (renamed, target);
    sendChangeMessage();
}

//==============================================================================
juce::Result VrProject::readProjectFile (const juce::File& file, juce::ValueTree& tree)
{
    // Cleared first and filled only at the very end, so after a failure the caller holds an
    // invalid tree and never part of a file. Nothing in the open project is touched, which lets
    // closeProject call this before it tears anything down.
    tree = {};
    const auto name = file.getFileNameWithoutExtension();
    const auto inaccessible = juce::Result::fail (TRANS ("The project") + " " + name + " "
                                                  + TRANS ("can not be loaded. The file could not be accessed"));

    // Opened without waiting and read only when it is a regular file: a
    // FIFO would block the open (until another program writes to it), a
    // device might never end.
    juce::MemoryBlock bytes;
    RegularFileReader::Problem problem {};
    // The size limit is that of the tree reader, so a file it would refuse for its length is not
    // read into memory whole.
    const auto opened = RegularFileReader::readAll (file, BinaryValueTreeReader::Limits().maxBytes, bytes, &problem);
    if (problem == RegularFileReader::Problem::notRegular)
        return juce::Result::fail (TRANS ("The project") + " " + name + " "
                                   + TRANS ("can not be loaded. It is not a regular file") + ":\n"
                                   + file.getFullPathName());
    if (problem == RegularFileReader::Problem::missing || problem == RegularFileReader::Problem::cannotOpen)
        return inaccessible;

    // The message ends with the words "Not a valid project file"; what the
    // reader found follows on a line of its own and goes to the debug log.
    const auto invalid = [&file, &name] (const juce::String& detail) {
        juce::Logger::writeToLog ("Not a valid project file: " + file.getFullPathName() + ": " + detail);
        const auto message = TRANS ("The file") + " " + name + " " + TRANS ("can not be loaded. Not a valid project file");
        return juce::Result::fail (detail.isEmpty() ? message : message + "\n" + detail);
    };

    // The access problems have been answered above. Other failures of the read are reported as an
    // invalid file, with the reader's own words as the detail.
    if (opened.failed())
        return invalid (opened.getErrorMessage());

    juce::ValueTree read;
    if (auto result = BinaryValueTreeReader::readData (bytes.getData(), bytes.getSize(), read); result.failed())
        return invalid (result.getErrorMessage());

    // A readable tree of another type is named in the message, which helps someone who picked the
    // wrong file. A tree that is not valid has no type to name, so the detail stays empty.
    if (! read.hasType (ProjectIds::VelarionProjectFile))
        return invalid (read.isValid() ? TRANS ("It holds a") + " " + read.getType().toString().quoted() + ", "
                                             + TRANS ("not a project.")
                                       : juce::String());

    tree = read;
    return juce::Result::ok();
}

// Returns false when the user cancels or the new file cannot be read, with the open project intact
// and auto-save running again if enabled. Returns true once the project is closed and fileToOpen,
// if given, is loaded. Without a file auto-save is still paused on return, and the caller has to
// resume it, as newProject does.
bool VrProject::closeProject (bool askToSave, const juce::File& fileToOpen, bool keepDevices)
{
    juce::Logger::writeToLog ("Closing Project");
    autoSave.pause();

    const auto cancel = [this] {
        autoSave.resume();
        return false;
    };

    // The file to open is read whole before anything is closed: a file that
    // cannot be loaded leaves the open project as it is.
    juce::ValueTree toLoad;
    // The backup question is settled here, so fileToLoad can be a copy of a backup and not the
    // file asked for. This same file is passed to loadProjectTree below and becomes the title.
    const auto fileToLoad = fileToOpen != juce::File() ? offerNewerBackup (fileToOpen) : juce::File();
    if (fileToLoad != juce::File())
        if (const auto read = readProjectFile (fileToLoad, toLoad); read.failed())
        {
            refuseLoad (read);
            return cancel();
        }

    // Must run before changed is read: edits made in processors are only marks until they are
    // collected, and would be lost here without a question.
    collectProcessorEdits();
    if (askToSave && changed
        && getSetting (SettingsKeys::ShowSaveDialogOnClose, SettingsKeys::Defaults::ShowSaveDialogOnClose))
    {
        // The answer is 1 for yes, 2 for no and 0 for cancel. With askToSave false or the setting
        // switched off, the question is skipped and the changes are dropped.
        const int answer = PromptService::get().askYesNoCancel (
            juce::MessageBoxIconType::QuestionIcon, TRANS ("Save Project?"),
            TRANS ("Do you want to save the changes to the current project?"));

        if (answer == 0)
            return cancel();

        // A cancelled file chooser or a failed save keeps the project open.
        if (answer == 1 && ! saveProject())
            return cancel();

        // Discarded changes are not offered back at the next load.
        if (answer == 2)
            AutoSave::deleteNewerBackups (currentFile);
    }

    showProgress (TRANS ("Closing project"));
    // Set before the message loop runs, so that a save command arriving in the pause is refused
    // and the edit marks of the teardown are not taken for the user's.
    busy = true;
    runMessageLoopFor (pauseBeforeCloseMs);

    if (uiHost != nullptr)
        uiHost->setInterfaceEnabled (false);
    // The interface is disabled only around this call, because the teardown runs the message loop
    // again and a click could reach a processor on its way out.
    doCloseProject (keepDevices);
    if (uiHost != nullptr)
        uiHost->setInterfaceEnabled (true);

    hideProgress();
    // The title is cleared before the load, which then sets its own. When the load is of a
    // template, or there is none, the project stays untitled.
    currentFile = juce::File();

    if (toLoad.isValid())
        loadProjectTree (toLoad, fileToLoad);

    // Repeats what the load does at its end, since a close without a file has no load to do it.
    // The messages still on their way are covered by changesToAbsorb, and busy is cleared last so
    // that the marks are gone before hasChanged looks at them again.
    changed = false;
    dropProcessorEdits();
    changesToAbsorb = changesAbsorbedAfterCloseOrLoad;
    busy = false;
    return true;
}

// Empties the rig. The interface lets go of its selection first and gets a moment to handle that,
// then the view sets are reset, and only then are the processors removed that both may refer to.
void VrProject::doCloseProject (bool keepDevices)
{
    juce::Logger::writeToLog ("doCloseProject");

    if (uiHost != nullptr)
        uiHost->deselectAllProcessors();
    runMessageLoopFor (pauseBeforeCloseMs);
    if (uiHost != nullptr)
        uiHost->resetViewSets();

    dataModule.removeAllProcessors();
    // These leftovers belong to the project being closed. If they stayed, the next save would
    // write its missing plug-ins and interface parts into a different project.
    keptChildren.clear();
    missingPlugins.clear();
    missingLiveState = {};

    // A full close also puts labels, MIDI devices and transport back to their defaults and leaves
    // the state of an unchanged project behind. With keepDevices the flags are left to the caller.
    if (! keepDevices)
    {
        if (auto* core = dataModule.getAudioCore())
        {
            core->loadDefaultChannelLabels();
            core->getMidiHandler().resetToDefaultDevices();
            core->resetTransport();
        }
        sendChangeMessage();
        changed = false;
        dropProcessorEdits();
        changesToAbsorb = changesAbsorbedAfterCloseOrLoad;
        dataModule.getCueListManager().startTick();
    }

    juce::Logger::writeToLog ("doCloseProject-Done");
}

// Loads into the rig as it stands: it neither closes the open project nor asks about unsaved
// changes, so the caller has to have done that. Returns false after telling the user when the file
// cannot be read.
bool VrProject::loadProject (const juce::File& requested)
{
    const auto file = offerNewerBackup (requested);
    juce::ValueTree root;
    if (const auto read = readProjectFile (file, root); read.failed())
    {
        refuseLoad (read);

        // After a close the rig is empty and stopped: it plays again, so the
        // musician hears it and can load another file.
        if (auto* core = dataModule.getAudioCore())
        {
            auto& router = core->getRouter();
            if (router.isSuspended() || ! router.areWorkersStarted())
                router.resumeAndStartWorkers();
        }
        return false;
    }

    loadProjectTree (root, file);
    return true;
}

// Returns the file to load from here on. That is the given file when there is no newer backup,
// when the user says no or when the copy fails; otherwise it is the copy.
juce::File VrProject::offerNewerBackup (const juce::File& file)
{
    if (! AutoSave::hasNewerBackup (file))
        return file;

    const auto answer = PromptService::get().showAlert (
        { juce::MessageBoxIconType::InfoIcon, TRANS ("Load From Backup?"),
          TRANS ("A more recent backup project exists then the file you are loading.\nDo you want to load the "
                 "backup?"),
          { { TRANS ("Yes"), 1, juce::KeyPress (juce::KeyPress::returnKey) },
            { TRANS ("No"), 0, juce::KeyPress (juce::KeyPress::escapeKey) } } });
    if (answer != 1)
        return file;

    // The backup is loaded from a copy beside the project, which becomes
    // the project's file; the backups stay as they are.
    const auto backup = AutoSave::findNewestBackup (file);
    // Taken out of the backup folder under its own name: "AutoBackup/Show_Backup_4.rack2" becomes
    // "Show_Backup_4.rack2" beside "Show.rack2". The project is then called "Show_Backup_4", and a
    // later save does not overwrite "Show.rack2".
    const auto copy = file.getSiblingFile (backup.getFileName());
    juce::MemoryBlock bytes;
    const auto read = RegularFileReader::readAll (backup, BinaryValueTreeReader::Limits().maxBytes, bytes);
    // The bytes are copied unchanged and not checked for being a project; readProjectFile does
    // that when the copy is loaded.
    auto copied = read.wasOk() ? SafeFileWriter::writeData (copy, bytes)
                               : juce::Result::fail (TRANS ("The backup could not be read.") + " " + read.getErrorMessage());
    if (copied.failed())
    {
        PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Backup not loaded"),
                                          TRANS ("The backup could not be copied to") + " " + copy.getFullPathName()
                                              + ":\n" + copied.getErrorMessage() + "\n"
                                              + TRANS ("The project file is loaded instead."));
        return file;
    }
    return copy;
}

// Rebuilds the rig from a tree that has been read and checked for its type. The order matters:
// processors are created first, then the parts that refer to them, then the live state is
// recalled, and only then does the audio graph run again. Single parts that fail are logged or
// kept, and the load goes on.
void VrProject::loadProjectTree (const juce::ValueTree& root, const juce::File& file)
{
    juce::Logger::writeToLog ("loadProject");

    // Auto-save waits until the rig is whole.
    autoSave.pause();

    showProgress (TRANS ("Loading project"));
    runMessageLoopFor (pauseBeforeLoadMs);

    auto* core = dataModule.getAudioCore();
    // The graph must not be processed while its processors are created and connected. The threads
    // stay stopped until resumeAndStartWorkers below.
    if (core != nullptr)
        core->stopGraphThreads();
    if (uiHost != nullptr)
        uiHost->stopMeterUpdates();

    // Done early, so the title and the recent list are right before the parts are read.
    adoptLoadedFile (root, file);

    // "ProjectFileVersion" and "appVersion" are not acted upon.
    description = root.getProperty (ProjectIds::description, juce::String()).toString();

    // A child that the file lacks comes back as an invalid tree. Loops over such a tree run zero
    // times, and the readers are handed it as it is.
    const auto child = [&root] (const juce::Identifier& type) { return root.getChildWithName (type); };

    if (core != nullptr)
        core->readFromValueTree (child (ProjectIds::AudioMidiHardware));

    if (const auto settings = child (ProjectIds::projectSettings); settings.isValid())
        readProjectSettings (settings);

    // Plug-ins that cannot be loaded are named together when the load is
    // done, not one by one while it runs.
    auto& slots = dataModule.getPluginSlots();
    // The former setting is remembered and put back after the chains are read, so that a plug-in
    // added later by hand asks again if it did before.
    const bool wasAsking = slots.isAskingAboutMissingPlugins();
    slots.setAskingAboutMissingPlugins (false);

    missingPlugins.clear();
    // Counts every stored plug-in, loaded or not, so it is the place in the file. With A, B and C
    // stored and B not loadable, B is kept with position 1.
    int position = 0;
    for (const auto& plugin : child (ProjectIds::Plugins))
    {
        // A chain id of 0 marks a plug-in that stands outside the chains; writeMissingPlugins
        // tells the two kinds apart by it.
        if (dataModule.getPluginSlots().loadPluginFromValueTree (plugin, true, true, false, nullptr) == nullptr)
            missingPlugins.push_back ({ plugin.createCopy(), 0, position, missingPluginName (plugin) });
        ++position;
    }

    if (core != nullptr)
        core->getChainManager().readFromValueTree (child (ProjectIds::Chains));

    // Taken after the chains have been read, so that it covers their plug-ins as well as the free
    // ones.
    const auto notLoaded = slots.takeTreesNotLoaded();
    slots.setAskingAboutMissingPlugins (wasAsking);
    keepMissingPlugins (child (ProjectIds::Chains), child (ProjectIds::GlobalSnapshot));

    // One that cannot be kept (a chain's plug-in stored without an id) is
    // named all the same.
    std::vector<juce::ValueTree> notKept;
    // Compared by content, because missingPlugins holds copies and the same node would never be
    // found. What is left over goes to the user's message and is not saved.
    for (const auto& tree : notLoaded)
        if (std::none_of (missingPlugins.begin(), missingPlugins.end(),
                          [&tree] (const MissingPlugin& m) { return m.tree.isEquivalentTo (tree); }))
            notKept.push_back (tree);

    readUserInterfaceChild (root, ProjectIds::WindowManager);
    readUserInterfaceChild (root, ProjectIds::Workspaces);

    if (core != nullptr)
        core->readTransportFromValueTree (child (ProjectIds::TempoAndSync));

    // A snapshot list that cannot be read is only logged, so the rest of the project still opens.
    if (auto* list = dataModule.getGlobalSnapshotList())
        if (const auto read = list->readFromValueTree (child (ProjectIds::GlobalSnapshots)); read.failed())
            juce::Logger::writeToLog ("Global snapshots: " + read.getErrorMessage());

    dataModule.getCueListManager().loadFromProject (child (ProjectIds::CueLists));
    dataModule.getControllerManager()->loadFromProject (controllerPartOf (root));

    // Comes after plug-ins, chains and controllers, since the stored state can only be applied to
    // processors that exist by now.
    recallLiveState (child (ProjectIds::GlobalSnapshot));

    dataModule.getCueListManager().startTick();

    hideProgress();
    sendChangeMessage();
    if (uiHost != nullptr)
        uiHost->startMeterUpdates();
    // Building the rig has set marks of its own. They are dropped here for loadProject too, which
    // has no clean-up after this call.
    changed = false;
    dropProcessorEdits();

    if (core != nullptr)
    {
        core->getRouter().resumeAndStartWorkers();

        // The device is reopened only when one is open, so a load does not start audio for a user
        // who works without a device.
        if (getSetting (SettingsKeys::RestAudioOnProjectLoad, SettingsKeys::Defaults::RestAudioOnProjectLoad)
            && core->getCurrentAudioDevice() != nullptr)
        {
            core->closeAudioDevice();
            core->restartLastAudioDevice();
        }
    }

    readUserInterfaceChild (root, ProjectIds::WireView);
    readUserInterfaceChild (root, ProjectIds::uiComp);

    // From here a tick sees the complete rig. The message about missing plug-ins comes after it,
    // because it waits on nothing else in the load.
    autoSave.resume();
    tellAboutMissingPlugins (notKept);
    juce::Logger::writeToLog ("loadProject - done");
}

// Completes the list of missing plug-ins and collects what the stored live state says about them.
// Those outside the chains are in the list already, added by loadProjectTree; this adds the ones
// inside chains. It has to run after the chains are read and before the live state is recalled.
void VrProject::keepMissingPlugins (const juce::ValueTree& chains, const juce::ValueTree& liveState)
{
    missingLiveState = {};
    auto* core = dataModule.getAudioCore();

    // A chain's plug-in is missing when no slot of that chain took its id
    // (a replacement chosen by the user takes the stored id).
    if (core != nullptr)
    {
        auto& manager = core->getChainManager();
        for (const auto& stored : chains)
        {
            // The stored chain is paired with the running one by id and not by index. Without an
            // id, or when that chain was not created, its plug-ins cannot be placed and are passed
            // over.
            const int chainId = storedChainId (stored);
            ProcessorChain* chain = nullptr;
            for (int i = 0; i < manager.getNumChains() && chain == nullptr; ++i)
                if (auto* c = manager.getChain (i); c != nullptr && c->getProcessorId() == chainId)
                    chain = c;
            if (chain == nullptr || chainId == 0)
                continue;

            // Again the place in the file, counted for loaded plug-ins too, because the next save
            // inserts by this number.
            int position = 0;
            for (const auto& plugin : stored.getChildWithName (ProjectIds::ChainPlugins))
            {
                const int id = storedPluginId (plugin);
                bool loaded = false;
                for (int i = 0; i < chain->getNumPlugins() && ! loaded; ++i)
                    loaded = chain->getPlugin (i) != nullptr && chain->getPlugin (i)->getProcessorId() == id;
                // A plug-in without an id cannot be told from the loaded ones, so it is not kept.
                // loadProjectTree names it among those left out.
                if (id != 0 && ! loaded)
                    missingPlugins.push_back ({ plugin.createCopy(), chainId, position, missingPluginName (plugin) });
                ++position;
            }
        }
    }

    if (missingPlugins.empty())
        return;

    // Their ids stay theirs; and the live state's entries and connections
    // of theirs are kept for the next save.
    std::set<int> ids;
    // Reserving the ids matters for what is added later: a new plug-in given the same id would
    // take over the snapshots and connections stored for the missing one.
    for (const auto& missing : missingPlugins)
        if (const int id = storedPluginId (missing.tree); id != 0)
        {
            ids.insert (id);
            if (core != nullptr)
                core->getChainManager().getProcessorIds().drawPluginId (id);
        }

    // Holds the same child types as a full live state but only the entries of missing plug-ins.
    // The live state captured at the next save knows nothing of them, so they would vanish from
    // the file without this copy.
    missingLiveState = juce::ValueTree (ProjectIds::GlobalSnapshot);
    juce::ValueTree entries (ProjectIds::Plugins);
    for (const auto& entry : liveState.getChildWithName (ProjectIds::Plugins))
        if (ids.count ((int) (juce::int64) entry[ProjectIds::PluginId]) > 0)
            entries.appendChild (entry.createCopy(), nullptr);
    missingLiveState.appendChild (entries, nullptr);

    for (const auto& type : { ProjectIds::MidiPatch, ProjectIds::AudioPatch })
    {
        PatchContainer stored, theirs;
        stored.readFromValueTree (liveState.getChildWithName (type));
        for (auto* output : stored.getOutputs())
            for (auto* point : output->points)
                if (ids.count ((int) point->outputNodeId) > 0 || ids.count ((int) point->inputNodeId) > 0)
                {
                    // Connections are grouped under the output they start from, so an output with
                    // several of them is added once and then found again.
                    auto* into = theirs.findOutput (output->nodeId, output->channelId);
                    if (into == nullptr)
                        into = &theirs.appendOutput (output->nodeId, output->channelId);
                    into->points.add (new PatchPoint (*point));
                }
        juce::ValueTree node (type);
        theirs.writeToValueTree (node);
        missingLiveState.appendChild (node, nullptr);
    }

}

bool VrProject::isMissingPlugin (int processorId) const
{
    // The test for 0 comes first because storedPluginId gives 0 for a tree without an id, and the
    // question about id 0 would then match it.
    return processorId != 0
        && std::any_of (missingPlugins.begin(), missingPlugins.end(),
                        [processorId] (const MissingPlugin& m) { return storedPluginId (m.tree) == processorId; });
}

// Shows one message for the whole load, in two groups: plug-ins kept with the project, and those
// left out for want of an id. Either group may be empty; with both empty nothing is shown.
void VrProject::tellAboutMissingPlugins (const std::vector<juce::ValueTree>& notKept) const
{
    if (missingPlugins.empty() && notKept.empty())
        return;

    auto& slots = dataModule.getPluginSlots();
    juce::StringArray names, lines;
    for (const auto& missing : missingPlugins)
    {
        names.add (missing.name);
        lines.add (missing.name + ": " + slots.describeWhyNotLoaded (missing.tree));
    }
    juce::Logger::writeToLog ("Missing plug-ins kept: " + names.joinIntoString (", "));

    juce::String message;
    if (! lines.isEmpty())
        message << TRANS ("These plugins could not be loaded on this system:") << "\n  " << lines.joinIntoString ("\n  ")
                << "\n"
                << TRANS ("They stay in the project with their settings, snapshots and routing, and are saved with it, "
                          "so that it opens whole where they are installed.");

    if (! notKept.empty())
    {
        juce::StringArray left;
        for (const auto& tree : notKept)
            left.add (missingPluginName (tree) + ": " + slots.describeWhyNotLoaded (tree));
        juce::Logger::writeToLog ("Missing plug-ins left out: " + left.joinIntoString (", "));
        // The blank line is added only when the first group is there to be set apart from.
        message << (message.isEmpty() ? "" : "\n\n")
                << TRANS ("These plugins could not be loaded and are left out of the project (stored without an id):")
                << "\n  " << left.joinIntoString ("\n  ");
    }

    PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Plugins missing"), message);
}

// Merges the missing plug-ins into a freshly built project tree, in three places: the plug-in list
// or their chain, the chain's stored order, and the live state. The members are only read and
// copied, so each following save and backup can do the same again.
void VrProject::writeMissingPlugins (juce::ValueTree& plugins, juce::ValueTree& chains, juce::ValueTree& liveState) const
{
    if (missingPlugins.empty())
        return;

    // In order of their places, so that each lands where it stood.
    auto inOrder = missingPlugins;
    // Ascending order makes the places come out right. With A, B, C and D stored and B and C
    // missing, the tree holds A and D: B goes in at 1 and C at 2, which gives A, B, C, D. With C
    // first the result would be A, B, D, C.
    std::stable_sort (inOrder.begin(), inOrder.end(),
                      [] (const MissingPlugin& a, const MissingPlugin& b) { return a.position < b.position; });

    for (const auto& missing : inOrder)
    {
        if (missing.chainId == 0)
        {
            insertAt (plugins, missing.tree, missing.position);
            continue;
        }

        // A chain that was removed takes its missing plug-ins with it.
        for (auto chain : chains)
            if (storedChainId (chain) == missing.chainId)
            {
                // A chain may have been written without this child, and then it is created so that
                // the plug-in has somewhere to go.
                auto slots = chain.getChildWithName (ProjectIds::ChainPlugins);
                if (! slots.isValid())
                {
                    slots = juce::ValueTree (ProjectIds::ChainPlugins);
                    chain.appendChild (slots, nullptr);
                }
                insertAt (slots, missing.tree, missing.position);
                // The list of plug-ins and the order are separate nodes, so the entry has to go
                // into both to keep its place.
                insertIntoOrder (chain.getChildWithName (ProjectIds::ChainSettings), missing.tree, missing.position);

                // The live state's order of the chain, which the next load
                // recalls, holds it at its place too.
                for (auto entry : liveState.getChildWithName (ProjectIds::Chains))
                    if ((int) (juce::int64) entry[ProjectIds::ChainId] == missing.chainId)
                        insertIntoOrder (entry, missing.tree, missing.position);
                // Each missing plug-in belongs to one chain, so the search ends with the first
                // match.
                break;
            }
    }

    if (! missingLiveState.isValid() || ! liveState.isValid())
        return;

    // Entries captured from the running rig win: a kept one is added only when its plug-in id is
    // not there yet.
    auto entries = liveState.getChildWithName (ProjectIds::Plugins);
    for (const auto& entry : missingLiveState.getChildWithName (ProjectIds::Plugins))
        if (! entries.getChildWithProperty (ProjectIds::PluginId, entry[ProjectIds::PluginId]).isValid())
            entries.appendChild (entry.createCopy(), nullptr);

    for (const auto& type : { ProjectIds::MidiPatch, ProjectIds::AudioPatch })
    {
        // Reads the connections just captured, adds the kept ones they lack, and replaces the
        // children of the node with the result. The node is emptied first because the merged
        // container already holds what was in it.
        auto node = liveState.getChildWithName (type);
        PatchContainer written, theirs;
        written.readFromValueTree (node);
        theirs.readFromValueTree (missingLiveState.getChildWithName (type));
        addMissingConnections (written, theirs);
        node.removeAllChildren (nullptr);
        written.writeToValueTree (node);
    }
}

juce::ValueTree VrProject::controllerPartOf (const juce::ValueTree& root)
{
    // Files written before the controllers had a child of their own hold
    // their part on the root: a "HardwareControllers" child with the
    // controllers themselves, "HardwareCtrlMaps" beside it and "ActiveMap"
    // on the root.  The child of today holds the whole part.
    const auto child = root.getChildWithName (ProjectIds::HardwareControllers);
    // One sign of the nested form is enough, since a project without controllers may lack some of
    // them. A missing child answers no to all three, and the root is used.
    const bool holdsWholePart = child.getChildWithName (ProjectIds::HardwareControllers).isValid()
                             || child.getChildWithName (ProjectIds::HardwareCtrlMaps).isValid()
                             || child.hasProperty (ControllableIds::ActiveMap);
    return holdsWholePart ? child : root;
}

void VrProject::readProjectSettings (const juce::ValueTree& settings)
{
    if (auto* core = dataModule.getAudioCore())
        core->readBufferSize (settings);

    // A file without the counter starts at 1, and a stored 0 or negative number is raised to 1, so
    // backup names keep to digits that findBackups accepts.
    const int counter = settings.getProperty (ProjectIds::AutoSaveCounter, 1);
    autoSave.setNextNumber (juce::jmax (1, counter));

    auto& options = dataModule.getProjectOptions();
    // The options are set even when the file has no such property, so nothing carries over from
    // the project before.
    options.setBypassWhenEnabled = settings.getProperty (ProjectIds::setBypassWhenEnabled, false);
    options.useSIPmode = settings.getProperty (ProjectIds::useSIPmode, false);
}

// Applies the stored state of the rig by recalling it like a snapshot. Isolated processors would
// be spared by a recall, so their flags are remembered, lifted and restored in that order; leaving
// early in between would lose them.
void VrProject::recallLiveState (const juce::ValueTree& liveState)
{
    juce::Logger::writeToLog ("Get isolate state off all processors");

    // The stored state reaches isolated processors too: their flags are
    // lifted for the recall and put back afterwards.
    std::vector<std::pair<juce::WeakReference<VrProcessorBase>, bool>> isolation;
    const auto lift = [&isolation] (VrProcessorBase* processor) {
        isolation.emplace_back (processor, processor->isIsolated());
        processor->setIsolated (false, false);
    };

    if (auto* core = dataModule.getAudioCore())
    {
        auto& chains = core->getChainManager();
        for (int i = 0; i < chains.getNumChains(); ++i)
            lift (chains.getChain (i));
    }
    for (auto* slot : dataModule.getPluginManager().getLoadedPlugins())
        lift (slot);

    auto* snapshotHost = uiHost != nullptr ? uiHost->getSnapshotUiHost() : nullptr;
    GlobalSnapshot live (&dataModule, snapshotHost, nullptr);
    // A file without a live state recalls an empty one of the right type, so the rest of the path
    // is the same. A failed read is logged and the recall still goes ahead.
    if (const auto read = live.readFromValueTree (liveState.isValid() ? liveState
                                                                     : juce::ValueTree (ProjectIds::GlobalSnapshot));
        read.failed())
        juce::Logger::writeToLog ("Live state: " + read.getErrorMessage());

    // The list is where a stored state is written back; without the
    // project's own list a temporary one does it.
    std::unique_ptr<GlobalSnapshotList> temporaryList;
    auto* list = dataModule.getGlobalSnapshotList();
    if (list == nullptr)
    {
        temporaryList = std::make_unique<GlobalSnapshotList> (&dataModule, snapshotHost);
        list = temporaryList.get();
    }
    list->recallSnapshot (&live);
    // The recalled snapshot is a local object that ends with this function, so the list is left
    // with no active snapshot.
    list->setActiveSnapshot (nullptr);

    juce::Logger::writeToLog ("restore isolate state");
    for (auto& [processor, wasIsolated] : isolation)
        if (auto* p = processor.get())
            p->setIsolated (wasIsolated, false);
    juce::Logger::writeToLog ("-Done");
}

// Closes the project and starts again with an empty one. A cancelled close returns before anything
// is changed.
void VrProject::newProject()
{
    if (! closeProject (true, {}, false))
        return;

    if (auto* core = dataModule.getAudioCore())
        core->getRouter().resumeAndStartWorkers();
    changed = false;
    dropProcessorEdits();
    sendChangeMessage();
    autoSave.resume();

    if (auto* core = dataModule.getAudioCore())
        core->getMidiHandler().sendSynchronousChangeMessage();
}

void VrProject::openProject()
{
    const auto chosen = PromptService::get().chooseFileToOpen (TRANS ("Open project"), getChooserFolder ({}), filePattern);
    // closeProject does the loading as well, so cancelling the chooser leaves the open project
    // untouched, and the save question comes only after a file has been chosen.
    if (chosen.has_value())
        closeProject (true, *chosen, false);
}

void VrProject::openProjectFile (const juce::File& file)
{
    closeProject (true, file, false);
}

//==============================================================================
void VrProject::showProgress (const juce::String& statusText)
{
    if (uiHost != nullptr)
        uiHost->showProgress (statusText);
}

void VrProject::hideProgress()
{
    if (uiHost != nullptr)
        uiHost->hideProgress();
}

//==============================================================================
void VrProject::loadRecentProjects()
{
    if (recentProjectsLoaded)
        return;
    // Set before the file is read, so a missing or unreadable list is tried once and then counts
    // as empty.
    recentProjectsLoaded = true;
    recentProjects = juce::ValueTree (ProjectIds::RecentProjectsTree);

    const auto file = getAppDataFolder().getChildFile (recentProjectsFileName);
    if (! file.existsAsFile())
        return;

    juce::ValueTree stored;
    if (const auto read = XmlFileReader::readValueTree (file, stored); read.failed())
    {
        juce::Logger::writeToLog (file.getFullPathName() + " not read: " + read.getErrorMessage());
        return;
    }

    // Entries of another type or without an absolute path are dropped, since a File needs a full
    // path. Reading stops adding at the limit, which keeps the first entries, the newest ones.
    for (const auto& entry : stored)
        if (entry.hasType (ProjectIds::ProjectFile)
            && juce::File::isAbsolutePath (entry[ProjectIds::file].toString())
            && recentProjects.getNumChildren() < maxRecentProjects)
            recentProjects.appendChild (entry.createCopy(), nullptr);
}

void VrProject::addToRecentProjects (const juce::File& file)
{
    loadRecentProjects();

    const auto path = file.getFullPathName();
    // Removes an older entry for the same path, so that a file opened again moves to the top and
    // is not listed twice. Counting down keeps the indexes still to be visited valid after a
    // removal.
    for (int i = recentProjects.getNumChildren(); --i >= 0;)
        if (recentProjects.getChild (i)[ProjectIds::file].toString() == path)
            recentProjects.removeChild (i, nullptr);

    juce::ValueTree entry (ProjectIds::ProjectFile);
    entry.setProperty (ProjectIds::file, path, nullptr);
    recentProjects.addChild (entry, 0, nullptr);

    // New entries go in at 0, so the last child is the oldest: an eleventh project pushes out the
    // one at index 10.
    while (recentProjects.getNumChildren() > maxRecentProjects)
        recentProjects.removeChild (recentProjects.getNumChildren() - 1, nullptr);

    // Stored at once. A failure is only logged, and the list in memory stays usable for this
    // session.
    if (auto xml = recentProjects.createXml())
        if (const auto written = SafeFileWriter::writeXml (getAppDataFile (recentProjectsFileName), *xml);
            written.failed())
            juce::Logger::writeToLog ("Recent projects not stored: " + written.getErrorMessage());
}

void VrProject::replaceInRecentProjects (const juce::File& oldFile, const juce::File& newFile)
{
    loadRecentProjects();

    // The renamed file takes the old entry's place (it is gone from disk).
    const auto oldPath = oldFile.getFullPathName();
    for (int i = recentProjects.getNumChildren(); --i >= 0;)
        if (recentProjects.getChild (i)[ProjectIds::file].toString() == oldPath)
            recentProjects.removeChild (i, nullptr);

    // This also writes the list, so the removal above reaches the disk with it. The new path goes
    // in at index 0.
    addToRecentProjects (newFile);
}

juce::File VrProject::getRecentProjectFile (int index)
{
    loadRecentProjects();
    // An index outside the list gives an invalid child and thus empty text, so the result is an
    // empty File. Callers can pass 0 without checking for an empty list.
    const auto path = recentProjects.getChild (index)[ProjectIds::file].toString();
    return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
}

int VrProject::getNumRecentProjects()
{
    loadRecentProjects();
    return recentProjects.getNumChildren();
}

// Drops entries whose file is gone and then lists the rest, so the position of a name is the index
// openRecentProject expects. The indexes can shift with this call, so those from an earlier list
// must not be used afterwards. The stored list is updated with the next added project.
juce::StringArray VrProject::getRecentProjectNames()
{
    loadRecentProjects();

    for (int i = recentProjects.getNumChildren(); --i >= 0;)
        if (! getRecentProjectFile (i).existsAsFile())
            recentProjects.removeChild (i, nullptr);

    juce::StringArray names;
    for (int i = 0; i < recentProjects.getNumChildren(); ++i)
        names.add (getRecentProjectFile (i).getFileNameWithoutExtension());
    return names;
}

void VrProject::openRecentProject (int index)
{
    const auto file = getRecentProjectFile (index);
    // Checked again here, because the file may have been moved since the names were listed. The
    // open project is not closed in that case.
    if (file.existsAsFile())
    {
        closeProject (true, file, false);
        return;
    }

    PromptService::postMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Project not found"),
                                TRANS ("The project") + " " + file.getFileNameWithoutExtension() + " "
                                    + TRANS ("could not be located. Has it been renamed or moved?"));
}

//==============================================================================
juce::File VrProject::getTemplatesFolder()
{
    return getAppDataFolder().getChildFile ("Templates");
}

// Writes the present rig into the templates folder. It goes straight to writeProjectFile, so the
// project keeps its title, its changed flag and its place among the recent projects.
void VrProject::saveAsTemplate()
{
    const auto folder = getTemplatesFolder();
    const auto fail = [] (const juce::String& why) {
        PromptService::get().showMessage (juce::MessageBoxIconType::WarningIcon, TRANS ("Template not saved"), why);
    };

    if (const auto made = folder.createDirectory(); made.failed())
        return fail (TRANS ("The templates folder could not be created:") + " " + made.getErrorMessage());

    TemplateDialogs::NewTemplate details;
    if (templateDialogs != nullptr)
    {
        const auto answer = templateDialogs->askForNewTemplate();
        if (! answer.has_value())
            return;
        details = *answer;
    }
    else if (! PromptService::get().askForName (TRANS ("New Template"), TRANS ("Template Name:"), details.name))
        return;

    // The name is a name, never a path.
    auto name = juce::File::createLegalFileName (details.name.trim()).trim();
    // Cleaning can leave nothing usable, as with a name of blanks or dots, and the template then
    // gets a default name.
    if (name.isEmpty() || name.containsOnly ("."))
        name = TRANS ("New Template");

    const auto target = folder.getChildFile (name + templateExtension);

    // createProjectTree reads the description from the member, so the template's text is lent to
    // it for the write. The project's own is put back right after, before the result is looked at,
    // so a failed write cannot leave the wrong one behind.
    const auto kept = std::exchange (description, details.description);
    const auto written = writeProjectFile (target, true);
    description = kept;

    if (written.failed())
        fail (TRANS ("The template could not be saved to") + " " + target.getFullPathName() + ":\n"
              + written.getErrorMessage());
}

// Decides what the loaded file means for the title: an ordinary project becomes the current file
// and the newest recent one, a template does neither. The mark in the tree decides, not the
// extension or the folder.
void VrProject::adoptLoadedFile (const juce::ValueTree& root, const juce::File& file)
{
    // A template gives its content to a new, untitled project: "Save" then
    // asks for a file, so the template is never written over, and it is not
    // listed among the recent projects.
    if ((bool) root.getProperty (ProjectIds::isTemplate, false))
    {
        juce::Logger::writeToLog ("New project from the template " + file.getFullPathName());
        currentFile = juce::File();
        return;
    }

    addToRecentProjects (file);
    currentFile = file;
}

bool VrProject::hasTemplates()
{
    const auto folder = getTemplatesFolder();
    // Any visible file in the folder counts, whatever its extension.
    return folder.isDirectory() && folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::ignoreHiddenFiles) > 0;
}

void VrProject::showNewProjectDialog()
{
    // Without templates there is nothing to choose: a new empty project.
    if (! hasTemplates() || templateDialogs == nullptr)
        return newProject();

    const auto folder = getTemplatesFolder();

    // No value means cancelled, and nothing happens. A file, even an empty one, means go on; the
    // save question comes later, in the close that both ways lead to.
    const auto chosen = templateDialogs->chooseTemplate (folder);
    if (! chosen.has_value())
        return;

    // "Empty Project", nothing chosen, or a template gone in the meantime.
    if (chosen->existsAsFile())
        openProjectFile (*chosen);
    else
        newProject();
}
