/*
 * Describes a command for the framework's command system: given an ID, it fills in the name,
 * description, category and, for some commands, a default key. Each case hands its texts to the
 * local set, which writes them into the caller's result. Nothing is run here and no state is kept
 * between calls.
 */
#include "ui/commands/CommandIDs.h"

void fillCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    using juce::KeyPress;
    using juce::ModifierKeys;
    // Plain ints, so that they can be combined with | and converted to ModifierKeys by KeyPress.
    // On Linux and Windows commandModifier is the same bit as ctrlModifier; on macOS they differ.
    constexpr int cmd = ModifierKeys::commandModifier;
    constexpr int shift = ModifierKeys::shiftModifier;
    constexpr int alt = ModifierKeys::altModifier;
    constexpr int ctrl = ModifierKeys::ctrlModifier;

    // The default key is an invalid KeyPress, which marks a command without a shortcut. The texts
    // reach juce::String as const char*, so they must stay plain ASCII.
    auto set = [&result] (const char* name, const char* description, const char* category, KeyPress key = {})
    {
        // The flags of 0 mean enabled and not ticked. setInfo overwrites earlier flags, so
        // setActive or setTicked must be called on result afterwards.
        result.setInfo (name, description, category, 0);
        // addDefaultKeypress appends and does not replace, so a result that already holds keys
        // keeps them. The text character of the KeyPress is not passed on, so the 0 given for it
        // below has no effect.
        if (key.isValid())
            result.addDefaultKeypress (key.getKeyCode(), key.getModifiers());
    };

    // Each case needs its break: if newProject ran on into openProject, it would end up named
    // "Open Project" with both cmd + N and cmd + O as default keys. No two cases share a default
    // key, not even on Linux and Windows, where cmd and ctrl are one; a new shortcut must be
    // checked against both.
    switch (commandID)
    {
        // The main window's commands.
        case CommandIDs::newProject:
            set ("New Project", "Close current project and create a new empty project", "Project", KeyPress ('n', cmd, 0));
            break;
        case CommandIDs::openProject:
            set ("Open Project", "Close current project and open a saved project", "Project", KeyPress ('o', cmd, 0));
            break;
        case CommandIDs::saveProject:
            set ("Save Project", "Save the current project to file", "Project", KeyPress ('s', cmd, 0));
            break;
        case CommandIDs::saveProjectAs:
            // The modifiers are compared exactly, so Shift sets this apart from the plain cmd + S
            // of Save Project.
            set ("Save As", "Save the current project to a new file", "Project", KeyPress ('s', cmd | shift, 0));
            break;
        case CommandIDs::closeProject:
            // Shares its description with New Project but is a command of its own, with no default
            // key.
            set ("Close Project", "Close current project and create a new empty project", "Project");
            break;
        case CommandIDs::exitApplication:
            set ("Exit", "Exit the application", "General");
            break;
        case CommandIDs::renameProject:
            set ("Rename Project", "Rename the project (And the project file)", "Project");
            break;
        case CommandIDs::saveAsTemplate:
            set ("Save As Template", "Save the current project as a new template", "Project");
            break;

        // The root component's commands.
        case CommandIDs::midiPanic:
            // Escape without modifiers; stopAllAudioCues uses the same key with Shift, so the
            // modifiers must stay different.
            set ("MIDI Panic", "Send note-off message to all midi inputs on all midi channels", "General",
                 KeyPress (KeyPress::escapeKey, 0, 0));
            break;
        case CommandIDs::fullScreen:
            // cmd | alt sets both bits, so both keys must be held with F.
            set ("Full Screen", "Make the application full screen", "View", KeyPress ('f', cmd | alt, 0));
            break;
        case CommandIDs::pluginManager:
            // No key argument: set stores the texts and adds no shortcut.
            set ("Plugin Manager", "Manage the list of installed plugins", "Options");
            break;
        case CommandIDs::hardwareControllersSetup:
            set ("Hardware Controllers Setup", "Create and edit hardware controllers", "Controllers");
            break;
        case CommandIDs::mapControllers:
            set ("Map Controllers", "Map Controls to parameters", "Controllers");
            break;
        case CommandIDs::audioMidiOptions:
            set ("Audio & Midi Options", "Change the audio or MIDI settings", "Options", KeyPress ('m', cmd, 0));
            break;
        case CommandIDs::programOptions:
            set ("Program Options", "Change the global program settings", "Options");
            break;
        case CommandIDs::projectOptions:
            set ("Project Options", "Change settings related to this project", "Options");
            break;
        case CommandIDs::keyboardShortcuts:
            set ("Keyboard Shortcuts", "Keyboard Shortcuts", "Options");
            break;
        case CommandIDs::showAudioRoutingPanel:
            // The category text groups commands, so it must match letter for letter: the panels
            // here are under "View", the view switches further down under "View Modes".
            set ("Plugin Audio Routing", "Plugin Audio Routing Panel", "View");
            break;
        case CommandIDs::showMidiPanel:
            set ("Plugin Midi Panel", "Plugin's Midi Routing and Options Panel", "View");
            break;
        case CommandIDs::showPluginSnapshotPanel:
            set ("Plugin Snapshot Panel", "Plugin Snapshot Panel", "View");
            break;
        case CommandIDs::showPluginPresetPanel:
            set ("Plugin Preset List", "Plugin's List Of Presets", "View");
            break;
        case CommandIDs::showNavigatorPanel:
            set ("Navigator", "Navigator Panel", "View");
            break;
        case CommandIDs::showCueListPanel:
            set ("Cue List Panel", "Overview Of All Cue Lists", "View");
            break;
        case CommandIDs::showGlobalSnapshotsPanel:
            set ("Global Snapshots Panel", "List Of All Global Snapshots", "View");
            break;
        case CommandIDs::showTransportPanel:
            set ("Transport Panel", "Playback & Tempo Controls", "View");
            break;
        case CommandIDs::showWorkspacePanel:
            set ("Workspace Panel", "List Of Workspaces", "View");
            break;
        case CommandIDs::duplicateSelectedPlugin:
            set ("Duplicate selected plugin", "Adds a new plugin, copying all settings from the selected plugin",
                 "Selected Plugin");
            break;
        case CommandIDs::removeSelectedPlugin:
            set ("Remove selected plugin", "Remove the selected plugin from the project", "Selected Plugin");
            break;
        case CommandIDs::startStopTransport:
            set ("Start / Stop Transport",
                 "Starts / Stops the host tempo sync. Only affects to sequencer-plugins and other tempo/sync based plugins",
                 "Transport & Tempo");
            break;
        case CommandIDs::returnToZero:
            set ("Return To Zero", "Resets the current time Position to zero, affecting all tempo synced effects",
                 "Transport & Tempo");
            break;
        case CommandIDs::tempoTap:
            set ("Tempo Tap", "Tap along the beat to set the project tempo", "Transport & Tempo");
            break;
        case CommandIDs::midiClockSync:
            set ("Midi Clock Sync On/Off",
                 "Turns MIDI Clock sync on or off. When Clock Sync is active the project tempo will mach that of the incoming clock signal",
                 "Transport & Tempo");
            break;
        case CommandIDs::viewChains:
            // F5 to F8 follow the order of the four view cases, with no modifier.
            set ("Chains", "Chain View", "View Modes", KeyPress (KeyPress::F5Key, 0, 0));
            break;
        case CommandIDs::viewLiveCueList:
            set ("Live Cue List", "Live Cue List View", "View Modes", KeyPress (KeyPress::F6Key, 0, 0));
            break;
        case CommandIDs::viewPatchGrid:
            set ("Patch View", "Patch Grid View", "View Modes", KeyPress (KeyPress::F7Key, 0, 0));
            break;
        case CommandIDs::viewWire:
            set ("Wire View", "Wire View", "View Modes", KeyPress (KeyPress::F8Key, 0, 0));
            break;
        case CommandIDs::addNewChain:
            // Uses ctrl where the other letter shortcuts use cmd: on macOS this is Control+C and
            // leaves Command+C free, while on Linux and Windows it is Ctrl+C, so a later cmd + C
            // would clash with it.
            set ("Add New Chain", "Add a new chain to the project", "Chains", KeyPress ('c', ctrl, 0));
            break;
        case CommandIDs::addNewGlobalSnapshot:
            set ("Add New Global Snapshot", "Add a new Global Snapshot to the project", "Global Snapshots",
                 KeyPress ('g', cmd, 0));
            break;
        case CommandIDs::updateActiveGlobalSnapshot:
            set ("Update Active Global Snapshot", "Updates the global snapshot that was last loaded", "Global Snapshots",
                 KeyPress ('u', cmd, 0));
            break;
        case CommandIDs::fireNextCue:
            set ("Fire Next Cue", "Run the next cue in the armed list", "Cue Lists");
            break;
        case CommandIDs::stopAllAudioCues:
            set ("Stop All Audio Cues", "Stop all running Audio Cues (Panic)", "Cue Lists",
                 KeyPress (KeyPress::escapeKey, shift, 0));
            break;
        case CommandIDs::stepUp:
            // Alt with the arrow key, so this default leaves the bare arrow keys free; stepDown
            // mirrors it.
            set ("Step Up", "Step Up", "Cue Lists", KeyPress (KeyPress::upKey, alt, 0));
            break;
        case CommandIDs::stepDown:
            set ("Step Down", "Step Down", "Cue Lists", KeyPress (KeyPress::downKey, alt, 0));
            break;
        case CommandIDs::firePreviousCue:
            set ("Fire Previous Cue", "Fire the cue above the current", "Cue Lists");
            break;
        case CommandIDs::goToTop:
            set ("Go to top", "Set the first cue in list as 'Next'", "Cue Lists");
            break;
        case CommandIDs::quickAssign:
            set ("Quick Assign", "Enter Quick-Assign-mode to map hardware controllers", "Controllers",
                 KeyPress ('a', cmd, 0));
            break;
        case CommandIDs::zoomInWireView:
            set ("Zoom In Wire View", "Zoom In Wire View", "View Modes");
            break;
        case CommandIDs::zoomOutWireView:
            set ("Zoom Out Wire View", "Zoom Out Wire View", "View Modes");
            break;
        // An unknown ID leaves result untouched: no name is set and no key added.
        default:
            break;
    }
}
