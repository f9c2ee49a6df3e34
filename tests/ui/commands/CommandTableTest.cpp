/*
 * Pins down the command table of the user interface: the ids and their order, the names,
 * categories and default keys, and the object that answers each id. The ids are read from the root
 * component and the main window and compared with what the shared CommandManager holds. Order
 * counts as much as content, because it decides which command wins a shared key and how the key
 * editor arranges its categories. Many ids are written as plain hex numbers, so a changed constant
 * shows up here as a failure.
 */
#include "ui/plugins/PluginWindowManager.h"
#include "ui/commands/CommandIDs.h"
#include "ui/shell/workspaces/WorkspaceManager.h"
#include "ui/shell/UiComponentRig.h"

namespace
{
// Adds nothing to the base, which supplies ui, window and infoOf; the subclass gives these tests a
// suite name of their own.
class CommandTableTest : public UiComponentTestBase
{
};

// Both ends are included and the ids count in hex: 0x100651 to 0x10065A gives 0x5A - 0x51 + 1 = 10
// ids. A last id below the first gives an empty array.
juce::Array<juce::CommandID> range (juce::CommandID first, juce::CommandID last)
{
    juce::Array<juce::CommandID> ids;
    for (auto id = first; id <= last; ++id)
        ids.add (id);
    return ids;
}

/** The first default key of a command as Linux names it ("" for none). */
juce::String keyText (const juce::ApplicationCommandInfo& info)
{
    // Further default keys of a command are ignored. The empty string lets the table below state
    // "no key" as an ordinary expected value.
    return info.defaultKeypresses.isEmpty() ? juce::String() : info.defaultKeypresses[0].getTextDescription();
}
} // namespace

TEST_F (CommandTableTest, TheRootListsItsFortyThenThePluginWindowsThenTheWorkspaces)
{
    juce::Array<juce::CommandID> ids;
    ui->getAllCommands (ids);

    // The comparison is element by element, so moving a command within the list fails as surely as
    // dropping one. A new command has to be added here at its place and in the total below.
    juce::Array<juce::CommandID> expected { 0x100500, 0x100510, 0x100530, 0x100531, 0x100540, 0x100550, 0x100551,
                                            0x100552, 0x100553, 0x100560, 0x100561, 0x100562, 0x100564, 0x100565,
                                            0x100700, 0x100701, 0x100902, 0x100903, 0x100901, 0x100900, 0x101001,
                                            0x101002, 0x101003, 0x101004, 0x101500, 0x101501, 0x101100, 0x101200,
                                            0x101201, 0x100499, 0x100498, 0x100501, 0x100502, 0x101400, 0x101301,
                                            0x101300, 0x101304, 0x101302, 0x101303, 0x101305,
                                            // the plug-in window manager
                                            0x100600, 0x100807, 0x100808, 0x100809, 0x10080A, 0x10080B, 0x100800,
                                            0x100802, 0x100801, 0x1001650, 0x100660, 0x100661, 0x100662, 0x100803,
                                            0x100804, 0x100805, 0x100806 };
    // The ten view set ids end the plug-in window manager's part: 17 written out above and these
    // 10 make 27.
    expected.addArray (range (0x100651, 0x10065A));
    expected.addArray ({ 0x100570, 0x100571 });
    expected.addArray (range (0x100572, 0x10057B));
    EXPECT_EQ (ids, expected);

    // With the main window's eight, all 87 are registered, each with a
    // name, a description and a category, none with flags.
    auto& commands = CommandManager::get();
    // The root's 40, the plug-in windows' 27 and the workspaces' 2 + 10 = 12 make 79, and the main
    // window's 8 bring it to 87. JUCE keeps one entry per id, so two commands sharing an id would
    // lower the count.
    EXPECT_EQ (commands.getNumCommands(), 87);
    for (int i = 0; i < commands.getNumCommands(); ++i)
    {
        const auto* info = commands.getCommandForIndex (i);
        EXPECT_TRUE (info->shortName.isNotEmpty() && info->description.isNotEmpty() && info->categoryName.isNotEmpty())
            << juce::String::toHexString (info->commandID);
        // Zero flags mean that no command is registered as disabled, ticked or hidden from the key
        // editor.
        EXPECT_EQ (info->flags, 0) << juce::String::toHexString (info->commandID);
    }
    // This id falls in the gap between 0x100562 and 0x100564 of the list above, which is why the
    // other tests use it as an id that nobody owns.
    EXPECT_EQ (commands.getCommandForID (0x100563), nullptr);
}

TEST_F (CommandTableTest, NamesCategoriesAndDefaultKeysAsLinuxShowsThem)
{
    struct Row
    {
        juce::CommandID id;
        const char* name;
        const char* category;
        const char* key;
    };
    // A sample of the table rather than all of it. JUCE's command modifier is the ctrl key on
    // Linux, so the keys read "ctrl + ..." here and the texts would differ on macOS.
    const Row rows[] = {
        { 0x100010, "New Project", "Project", "ctrl + N" },
        { 0x100013, "Save As", "Project", "ctrl + shift + S" },
        { 0x100015, "Exit", "General", "" },
        { 0x100498, "MIDI Panic", "General", "escape" },
        { 0x100499, "Full Screen", "View", "ctrl + alt + F" },
        { 0x100510, "Audio & Midi Options", "Options", "ctrl + M" },
        { 0x100553, "Plugin Preset List", "View", "" },
        { 0x100903, "Midi Clock Sync On/Off", "Transport & Tempo", "" },
        { 0x101001, "Chains", "View Modes", "F5" },
        { 0x101002, "Live Cue List", "View Modes", "F6" },
        { 0x101003, "Patch View", "View Modes", "F7" },
        { 0x101004, "Wire View", "View Modes", "F8" },
        { 0x101100, "Add New Chain", "Chains", "ctrl + C" },
        { 0x101200, "Add New Global Snapshot", "Global Snapshots", "ctrl + G" },
        { 0x101201, "Update Active Global Snapshot", "Global Snapshots", "ctrl + U" },
        { 0x101301, "Stop All Audio Cues", "Cue Lists", "shift + escape" },
        { 0x101302, "Step Up", "Cue Lists", "alt + cursor up" },
        { 0x101303, "Step Down", "Cue Lists", "alt + cursor down" },
        { 0x101400, "Quick Assign", "Controllers", "ctrl + A" },
        { 0x100600, "Show/Hide selected plugin", "Plugin Windows", "ctrl + E" },
        { 0x100800, "Update Active Snapshot", "Selected Plugin", "ctrl + U" },
        { 0x100802, "Create New Plugin Snapshot", "Selected Plugin", "ctrl + shift + M" },
        { 0x100803, "Select Next Chain", "Plugin Windows", "ctrl + cursor down" },
        { 0x100806, "Select Previous Plugin", "Plugin Windows", "ctrl + cursor left" },
        { 0x1001650, "Add a new ViewSet", "Selected Plugin", "ctrl + shift + M" },
        { 0x100651, "Recall View Set 1", "View Sets", "ctrl + 1" },
        { 0x10065A, "Recall View Set 10", "View Sets", "ctrl + 0" },
        { 0x100570, "Add New Workspace", "Workspaces", "" },
        { 0x100572, "Recall Workspace 1", "Workspaces", "alt + 1" },
        { 0x10057B, "Recall Workspace 10", "Workspaces", "alt + 0" },
    };
    for (const auto& row : rows)
    {
        // Asked of the root component, which fills the main window's too.
        const auto info = infoOf (row.id);
        EXPECT_EQ (info.shortName, row.name) << juce::String::toHexString (row.id);
        EXPECT_EQ (info.categoryName, row.category) << row.name;
        EXPECT_EQ (keyText (info), row.key) << row.name;
    }
    // The number in the text is the place in the range, not the last digit of the key: 0x10065A is
    // the tenth view set, shown as #10 although its key is ctrl + 0.
    EXPECT_EQ (infoOf (0x10065A).description, "Recall The Settings Of View Set #10");
    EXPECT_EQ (infoOf (0x10057B).description, "Recall the layout of workspace number 10");
    EXPECT_EQ (infoOf (0x100014).description, infoOf (0x100010).description);

    // An id of nobody stays untouched.
    const auto unknown = infoOf (0x100563);
    EXPECT_TRUE (unknown.shortName.isEmpty());
}

TEST_F (CommandTableTest, SharedKeysRunTheFirstRegisteredCommandAndTheEditorListsCategoriesInOrder)
{
    auto& mappings = *CommandManager::get().getKeyMappings();
    const auto cmdU = juce::KeyPress ('u', juce::ModifierKeys::commandModifier, 0);
    const auto cmdShiftM = juce::KeyPress ('m', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
    EXPECT_TRUE (mappings.containsMapping (CommandIDs::updateActiveGlobalSnapshot, cmdU));
    EXPECT_TRUE (mappings.containsMapping (CommandIDs::updateActivePluginSnapshot, cmdU));
    // Both commands keep the key in their mappings, but the lookup returns the first match in
    // order of registration. The root lists 0x101201 before 0x100800, so the global snapshot wins;
    // swapping them in the list would change what ctrl + U does.
    EXPECT_EQ (mappings.findCommandForKeyPress (cmdU), CommandIDs::updateActiveGlobalSnapshot);
    EXPECT_EQ (mappings.findCommandForKeyPress (cmdShiftM), CommandIDs::createNewPluginSnapshot);

    // The key editor shows the categories in the order of their first
    // command (the application object has none here).
    EXPECT_EQ (CommandManager::get().getCommandCategories(),
               (juce::StringArray { "Options", "View", "Selected Plugin", "Transport & Tempo", "View Modes", "Chains",
                                    "Global Snapshots", "General", "Controllers", "Cue Lists", "Plugin Windows",
                                    "View Sets", "Workspaces", "Project" }));
}

TEST_F (CommandTableTest, EveryCommandIsAnsweredByItsOwner)
{
    // The main window answers its eight; the root component every other one
    // (the ones it hands on included), and nothing else.
    juce::Array<juce::CommandID> windowIds, rootIds;
    window->getAllCommands (windowIds);
    ui->getAllCommands (rootIds);
    auto& commands = CommandManager::get();
    // Asks the command manager for the target, as a key press or menu item would, so the whole
    // chain of targets is tested and not just one object's list. The info is filled in on the way
    // and then dropped.
    auto targetOf = [&commands] (juce::CommandID id) {
        juce::ApplicationCommandInfo info (id);
        return commands.getTargetForCommand (id, info);
    };
    for (auto id : windowIds)
        EXPECT_EQ (targetOf (id), window.get()) << juce::String::toHexString (id);
    for (auto id : rootIds)
        EXPECT_EQ (targetOf (id), ui) << juce::String::toHexString (id);

    // Handed on: true for every id of the plug-in window manager and the
    // workspace manager, even with nothing to act on; false for strangers.
    juce::Array<juce::CommandID> handedOn;
    // Both managers add their ids to the same array, so the loop below covers the two together.
    ui->getPluginWindowManager().getAllCommands (handedOn);
    ui->getWorkspaceManager().getAllCommands (handedOn);
    // Performing goes straight to the root component, past the command manager, and really runs
    // the commands. True means that the command was recognised, not that anything changed.
    for (auto id : handedOn)
        EXPECT_TRUE (ui->perform (juce::ApplicationCommandTarget::InvocationInfo (id))) << juce::String::toHexString (id);
    EXPECT_FALSE (ui->perform (juce::ApplicationCommandTarget::InvocationInfo (0x100563)));
    // The root has to refuse the main window's commands: a false result is what lets JUCE go on to
    // the next target in the chain.
    EXPECT_FALSE (ui->perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::newProject)));
}
