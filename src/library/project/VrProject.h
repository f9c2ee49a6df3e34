#pragma once

#include "engine/ProcessorAddRemoveListener.h"
#include "library/project/AutoSave.h"
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>
#include <map>
#include <vector>

class DataModule;
class ProjectUiHost;
class TemplateDialogs;

/** The open project: the current file, the changed flag, the description,
    and the operations that save, close, load, rename and start a whole rig.

    The project file "*.rack2" is one value tree "VelarionProjectFile" in
    JUCE's binary value-tree stream and nothing else.  Its root holds
    "ProjectFileVersion" (1), "appVersion", "description" and "isTemplate";
    its children come in a fixed order, each written and read by the part
    of the program that owns it:

        AudioMidiHardware   the audio core (devices, channels, MIDI devices)
        projectSettings     here: BufferSize, AutoSaveCounter,
                            setBypassWhenEnabled, useSIPmode
        Plugins             here: one "Plugin" per loaded plug-in outside
                            a chain, in load order, each written by its slot
        Chains              the chain manager
        WindowManager       the user interface (view sets)
        Workspaces          the user interface
        TempoAndSync        the audio core's transport
        GlobalSnapshots     the global snapshot list
        GlobalSnapshot      the live state, captured by a temporary global
                            snapshot (the routing lives only here)
        CueLists            the cue list manager
        HardwareControllers the controller manager: its controllers and
                            maps (each a child) and "ActiveMap"
        WireView            the user interface (node positions)
        uiComp              the user interface (snapshot folders)

    Files written before the controllers had a child of their own (their
    part on the root, a fourteenth child) are read as well.

    The user interface's four children, without a ProjectUiHost that
    writes them, are kept as the loaded file had them and written back
    unchanged.

    A plug-in that cannot be loaded (not installed here, its folder not
    mounted) is not lost: its stored "Plugin" tree is kept and written back
    at every save where it stood (on its own, or in its chain at its
    place), with what the stored live state held for it (its entry and
    every connection to or from it); its id stays reserved, so no new
    processor takes it.  Global snapshots, cues and controller maps keep
    what they store of it anyway, and its place in its chain's stored
    order (the chain's settings and the live state's) is written back with
    it, so that where it is installed again the chain plays in its old
    order.  While the file loads nobody is asked about a missing plug-in;
    when the load is done the user is told, in one message, which plug-ins
    are missing and why (a missing file, or a file that a plug-in scan
    would find).  Nothing else can be done with such a plug-in; it goes
    with its chain, or with the next close.

    Saving goes through SafeFileWriter: the old file survives a failed or
    killed save, and a failure is shown ("Project not saved") and leaves
    the changed flag, the current file and the recent list as they were.
    Loading reads the whole file with BinaryValueTreeReader before anything
    else happens: a file that cannot be read whole, or is not a project, is
    refused with a clear message and the open rig stays as it was.  A load
    suspends the graph, lets every part read its child in the fixed order,
    recalls the stored live state through a global snapshot with every
    isolate flag lifted (isolated processors get it too), then resumes the
    graph.

    The changed flag: every change message of the audio core, the router,
    the chain manager and the cue list manager marks the project changed,
    as does any processor added or removed; after a close or a load the next
    four change messages are absorbed (each one counted down, the flag left
    as it is), since the rig's own rebuild sends them.  Processor flags and
    gains send no change message: their setters leave a mark in the data
    module (from any thread), which a close, a save and a read of the
    change count collect, and which hasChanged already counts (nothing polls
    for them, so a project at rest wakes nothing); a close and a load drop
    the marks their own rebuild left.

    Auto-save is paused for a whole close and for a whole load, and resumed
    when the load ends, a new project starts or the user cancels the close.

    Every question goes through PromptService.  Message thread only. */
class VrProject : public juce::ChangeListener,
                  public ProcessorAddRemoveListener,
                  public juce::ChangeBroadcaster
{
public:
    /** Registers with the data module's broadcasters and as its
        processor add-and-remove listener. */
    explicit VrProject (DataModule& dataModule);
    /** Unregisters; nothing is written. */
    ~VrProject() override;

    /** The root user-interface component (null: none). */
    void setUiHost (ProjectUiHost* host) noexcept { uiHost = host; }

    static inline const juce::String fileExtension { ".rack2" };
    static inline const juce::String filePattern { "*.rack2" };
    static constexpr int fileVersion = 1;
    /** Change messages that a close or a load lets pass unmarked. */
    static constexpr int changesAbsorbedAfterCloseOrLoad = 4;

    //==========================================================================
    /** The whole project file's tree, built from the live rig. */
    juce::ValueTree createProjectTree (bool asTemplate);

    /** Writes the project to the file (the current file is not changed).
        With updateRecent a save that succeeded adds the file to the recent
        projects, clears the changed flag and sends a change message.  A
        failure is shown to the user and changes nothing. */
    juce::Result doSaveProject (const juce::File& file, bool updateRecent, bool asTemplate);

    /** Writes the project to the file and nothing else: no message, no
        change to the flag, the current file or the recent list (auto-save
        backups). */
    juce::Result writeProjectFile (const juce::File& file, bool asTemplate);

    /** "Save Project": an untitled project asks for a file first.  True when
        the project was saved; false while a close runs, when the user
        cancelled the file chooser or when writing failed. */
    bool saveProject();

    /** "Save As": asks for a file; it becomes the current file once the
        project was written to it. */
    bool saveProjectAs();

    /** "Rename Project": asks for a new name; the current file is moved to
        a sibling of that name, made a legal file name, asking before it
        replaces an existing file.  The project is not saved. */
    void renameProject();

    /** The current file's name without extension, or "No Project". */
    juce::String getProjectName() const;

    //==========================================================================
    /** Reads a project file whole: fails, with a message for the user, when
        the file cannot be read, is not one complete binary value tree, or its
        root is not "VelarionProjectFile". */
    static juce::Result readProjectFile (const juce::File& file, juce::ValueTree& tree);

    /** Closes the project, asking to save first when askToSave is set and
        it changed, then loads fileToOpen when it exists.  That file is read
        first: when it cannot be loaded the user is told and nothing is
        closed.  False when nothing was closed: "Cancel", a cancelled file
        chooser or a failed save after "Yes", or a file that was refused. */
    bool closeProject (bool askToSave, const juce::File& fileToOpen, bool keepDevices);

    /** Empties the rig through the data module; unless keepDevices, back to
        the default channel labels, MIDI devices and transport.  The graph
        stays suspended. */
    void doCloseProject (bool keepDevices);

    /** Loads the file into the (emptied) rig.  False, after telling the user,
        when the file was refused; the rig is then left as it was. */
    bool loadProject (const juce::File& file);

    /** "Close Project" and "New Project" without templates. */
    void newProject();

    /** "Open Project": a file chooser, then closeProject with the file. */
    void openProject();

    /** closeProject (ask, file): templates and the command line. */
    void openProjectFile (const juce::File& file);

    //==========================================================================
    /** The recent projects, newest first ("RecentProjects.xml", at most
        ten; adding one writes the file at once). */
    void addToRecentProjects (const juce::File& file);
    /** After a rename: the new file in the old one's place, at the top. */
    void replaceInRecentProjects (const juce::File& oldFile, const juce::File& newFile);
    juce::File getRecentProjectFile (int index);
    int getNumRecentProjects();
    /** Drops the entries whose file is gone (the file on disk is rewritten
        only by the next addition), then the names without extension. */
    juce::StringArray getRecentProjectNames();
    /** Opens that entry through closeProject; a file that is gone gets
        "Project not found" and stays listed until the names are asked for. */
    void openRecentProject (int index);

    //==========================================================================
    /** "Templates" in the application-support folder. */
    static juce::File getTemplatesFolder();
    static inline const juce::String templateExtension { ".RACK2" };

    /** "Save As Template": asks for a name and a description and writes the
        rig as a template (the name made a legal file name, always inside the
        templates folder; an existing one of that name is replaced).  The
        changed flag, the current file and the recent list stay as they are. */
    void saveAsTemplate();

    /** "New Project": without a templates folder a new empty project at once,
        otherwise the template browser; the chosen template is opened, or a
        new empty project started ("Empty Project", nothing chosen, or a
        template that has vanished). */
    void showNewProjectDialog();

    /** The dialogs of those two commands, given by the user interface (null:
        the template name is asked through the prompt service and "New
        Project" starts an empty project). */
    void setTemplateDialogs (TemplateDialogs* dialogs) noexcept { templateDialogs = dialogs; }

    //==========================================================================
    bool hasChanged() const noexcept;
    void setChanged (bool isChanged) noexcept
    {
        if (isChanged)
            markChanged();
        else
            changed = false;
    }
    /** Counts every change that marks the project changed (auto-save writes
        a backup only when it moved); the setters' marks are collected first. */
    juce::int64 getChangeCount() noexcept
    {
        collectProcessorEdits();
        return changeCount;
    }
    int getChangesToAbsorb() const noexcept { return changesToAbsorb; }
    bool isBusy() const noexcept { return busy; }

    const juce::File& getCurrentFile() const noexcept { return currentFile; }
    const juce::String& getDescription() const noexcept { return description; }
    void setDescription (const juce::String& text) { description = text; }

    AutoSave& getAutoSave() noexcept { return autoSave; }

    /** A plug-in of the loaded file that could not be loaded here. */
    struct MissingPlugin
    {
        juce::ValueTree tree;  // the stored "Plugin", written back as it is
        int chainId = 0;       // the chain it sits in; 0 on its own
        int position = 0;      // its place among the plug-ins there
        juce::String name;     // as the user knows it
    };
    const std::vector<MissingPlugin>& getMissingPlugins() const noexcept { return missingPlugins; }
    /** Whether a plug-in of the loaded file with that id is missing here. */
    bool isMissingPlugin (int processorId) const;

    //==========================================================================
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void processorAdded (VrProcessorBase*) override { markChanged(); }
    void processorRemoved (VrProcessorBase*) override { markChanged(); }
    void processorAddedByUser (VrProcessorBase*) override { markChanged(); }

private:
    void markChanged() noexcept
    {
        changed = true;
        ++changeCount;
    }
    /** Marks the project changed when a processor setter left a mark. */
    void collectProcessorEdits();
    /** After a close or a load: the marks of the rig's own rebuild go. */
    void dropProcessorEdits();
    /** The file to load for file: its newest backup, copied beside it, when
        one is newer and the user wants it ("Load From Backup?"). */
    juce::File offerNewerBackup (const juce::File& file);
    /** The root of a project file already read whole. */
    void loadProjectTree (const juce::ValueTree& root, const juce::File& file);
    /** The loaded file becomes the project's file and the most recent one,
        unless it is a template: then the project stays untitled. */
    void adoptLoadedFile (const juce::ValueTree& root, const juce::File& file);
    /** True when the templates folder holds a file (hidden files aside). */
    static bool hasTemplates();
    void readProjectSettings (const juce::ValueTree& settings);
    /** The tree that holds the controller manager's part of a project. */
    static juce::ValueTree controllerPartOf (const juce::ValueTree& root);
    void recallLiveState (const juce::ValueTree& liveState);
    /** A child that the user interface owns: written and read by it, or
        kept as loaded without it. */
    void writeUserInterfaceChild (juce::ValueTree& child);
    void readUserInterfaceChild (const juce::ValueTree& root, const juce::Identifier& type);
    juce::File getChooserFolder (const juce::File& preferred);
    void loadRecentProjects();
    void showProgress (const juce::String& statusText);
    void hideProgress();

    DataModule& dataModule;
    ProjectUiHost* uiHost = nullptr;
    AutoSave autoSave { *this };
    TemplateDialogs* templateDialogs = nullptr;
    juce::ValueTree recentProjects;
    bool recentProjectsLoaded = false;
    bool changed = false;
    juce::int64 changeCount = 0;
    juce::File currentFile;
    int changesToAbsorb = 0;
    bool busy = false;
    juce::String description;

    /** Children of the loaded file that the user interface owns but no
        ProjectUiHost wrote, by type; written back unchanged. */
    std::map<juce::String, juce::ValueTree> keptChildren;

    /** Finds the plug-ins of the stored chains that did not load, keeps
        what the stored live state holds for every missing plug-in, reserves
        their ids and tells the user. */
    void keepMissingPlugins (const juce::ValueTree& chains, const juce::ValueTree& liveState);
    /** After a load: one message naming every missing plug-in, and those
        that did not load and could not be kept either. */
    void tellAboutMissingPlugins (const std::vector<juce::ValueTree>& notKept) const;
    /** Puts the missing plug-ins back into a project tree being written. */
    void writeMissingPlugins (juce::ValueTree& plugins, juce::ValueTree& chains, juce::ValueTree& liveState) const;

    std::vector<MissingPlugin> missingPlugins;
    /** A "GlobalSnapshot" with only what the stored live state held for the
        missing plug-ins: their "Plugins" entries and, in "MidiPatch" and
        "AudioPatch", the connections that touch them. */
    juce::ValueTree missingLiveState;

    JUCE_DECLARE_NON_COPYABLE (VrProject)
};
