/*
 * Edits the recall filter of one global snapshot and keeps named filters in an XML file. The
 * constructor reads that file into the preset array and the list's default filter, then leaves the
 * editor disabled until setSnapshot supplies a snapshot. Loading a preset and the All and None
 * buttons change the snapshot's filter in place and repaint the trees. Saving or deleting a
 * preset, or setting the default, rewrites the whole file. Processor flags carry bare ids in
 * memory and prefixed ones in the file, so renameProcessorFlags must run after each read and
 * before each write.
 */
#include "ui/control/GlobalSnapshotFilterEditor.h"
#include "base/AppData.h"
#include "base/PromptService.h"
#include "base/RegularFileReader.h"
#include "base/SafeFileWriter.h"
#include "base/XmlFileReader.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "library/snapshots/GlobalSnapshot.h"
#include "library/snapshots/GlobalSnapshotList.h"
#include "engine/processors/SnapshotFilter.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"

namespace
{
const juce::Identifier presetsRoot { "GlobalSnapshotFilterPresets" };
const juce::Identifier presetEntry { "GlobalSnapshotFilter" };
constexpr int firstDeleteId = 1000; // delete ids start here, or past the last load id with more presets

// In the file a processor flag is named "processor" + the decimal id: an XML
// name cannot start with a digit.  Earlier versions wrote the bare id, which
// no XML reader takes; mendEarlierForm mends that form.
const juce::String processorFlagPrefix ("processor");
const juce::Identifier snapshotFilterType { "SnapshotFilter" };
const juce::Identifier pluginFilterType { "PluginFilter" };

/** Renames the processor flags of every entry's filter: to the file's names
    (toFile) or back to the bare ids the filter keeps. */
void renameProcessorFlags (juce::ValueTree& stored, bool toFile)
{
    for (auto entry : stored)
    {
        // A ValueTree is a shared handle, so changes made through plugins reach stored. An entry
        // without children gives an invalid tree here and is skipped by the test below.
        auto plugins = entry.getChild (0).getChildWithName (pluginFilterType);
        if (! entry.getChild (0).hasType (snapshotFilterType) || ! plugins.isValid())
            continue;

        // The new names are gathered first, because a property cannot be renamed in place and
        // changing the set inside the loop would shift the indexes.
        juce::NamedValueSet renamed;
        for (int i = 0; i < plugins.getNumProperties(); ++i)
        {
            const auto key = plugins.getPropertyName (i);
            const auto name = key.toString();
            // To the file, "2378345" becomes "processor2378345"; on the way back, "processor-12"
            // becomes "-12".
            const auto id = toFile ? name : name.fromFirstOccurrenceOf (processorFlagPrefix, false, false);
            if (! toFile && ! name.startsWith (processorFlagPrefix))
                continue; // no processor flag: not one the filter could ask for
            if (id.isEmpty() || ! id.trimCharactersAtStart ("-").containsOnly ("0123456789"))
                continue;
            renamed.set (toFile ? juce::Identifier (processorFlagPrefix + id) : juce::Identifier (id), plugins[key]);
        }
        // All the old properties go and just the renamed ones come back, so a property that failed
        // the tests above is dropped.
        plugins.removeAllProperties (nullptr);
        for (const auto& flag : renamed)
            plugins.setProperty (flag.name, flag.value, nullptr);
    }
}

/** The file as earlier versions wrote it, "<PluginFilter 2378345="1"/>",
    with the bare ids given the prefix; an empty string when it holds no
    such flag (then it was unreadable for another reason). */
juce::String mendEarlierForm (const juce::File& file)
{
    juce::MemoryBlock bytes;
    // A file that cannot be read as bytes, or is over the XML reader's own size limit, counts as
    // not mendable; readPresetsFile then reports its first error.
    if (RegularFileReader::readAll (file, XmlFileReader::Limits().maxBytes, bytes).failed())
        return {};

    // Byte by byte: every character that matters here is ASCII.
    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    const std::string tagStart = "<" + pluginFilterType.toString().toStdString();
    const std::string prefix = processorFlagPrefix.toStdString();
    const auto isSpace = [] (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };

    std::string mended;
    bool changed = false;
    size_t from = 0;
    // from marks how far text has been copied into mended. Each round copies up to and including
    // the tag name, then goes through the attributes one character at a time. For example,
    // <PluginFilter 2378345="1" -12="0"/> becomes <PluginFilter processor2378345="1"
    // processor-12="0"/>.
    for (auto at = text.find (tagStart); at != std::string::npos; at = text.find (tagStart, from))
    {
        // Through the tag's end, leaving quoted values alone: a name that
        // follows white space and starts with a digit or '-' gets the prefix.
        auto i = at + tagStart.size();
        mended.append (text, from, i - from);
        char quote = 0;
        // A '>' inside a quoted value does not end the tag. The closing '>' is not copied here; it
        // goes out with the next append, which starts at from. Reading text[i - 1] is within
        // bounds since i starts after the tag name.
        for (; i < text.size() && (quote != 0 || text[i] != '>'); ++i)
        {
            const char c = text[i];
            // Just the character that opened the value closes it, so an apostrophe inside double
            // quotes is plain text.
            if (quote != 0)
                quote = c == quote ? 0 : quote;
            else if (c == '"' || c == '\'')
                quote = c;
            else if (isSpace (text[i - 1]) && ((c >= '0' && c <= '9') || c == '-'))
            {
                mended += prefix;
                changed = true;
            }
            mended += c;
        }
        from = i;
    }
    if (! changed)
        return {};
    mended.append (text, from, std::string::npos);
    return juce::String::fromUTF8 (mended.data(), (int) mended.size());
}

/** Reads the presets file into stored: the file of today, or one that
    earlier versions wrote. */
juce::Result readPresetsFile (const juce::File& file, juce::ValueTree& stored)
{
    // The file is tried as it stands first, and mending is attempted after a failure, so a file in
    // today's form is never altered.
    const auto read = XmlFileReader::readValueTree (file, stored);
    if (read.wasOk())
        return read;

    if (const auto mended = mendEarlierForm (file); mended.isNotEmpty())
    {
        std::unique_ptr<juce::XmlElement> document;
        if (XmlFileReader::readText (mended, document).wasOk() && document != nullptr
            && XmlFileReader::toValueTree (*document, stored).wasOk())
        {
            juce::Logger::writeToLog ("Filter presets read from the form of earlier versions: "
                                      + file.getFullPathName());
            return juce::Result::ok();
        }
    }
    // Drops whatever a failed attempt may have left in stored. The error returned is that of the
    // unmended file, which is the one the user has on disk.
    stored = {};
    return read;
}

void setUpFilterLabel (juce::Label& label, const juce::String& text, float fontHeight)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (juce::Font (fontHeight, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
}
} // namespace

// The list has to be reachable through the module by now, since readPresets puts the first entry
// into its default filter. The closing setSize leads to resized(), which lays out the children.
GlobalSnapshotFilterEditor::GlobalSnapshotFilterEditor (DataModule* module)
    : dataModule (module), processorsTree (module)
{
    setUpFilterLabel (functionsLabel, "Functions", 17.0f);
    addAndMakeVisible (functionsLabel);
    addAndMakeVisible (processorsTree);
    setUpFilterLabel (pluginsLabel, "Plugins", 17.0f);
    addAndMakeVisible (pluginsLabel);
    addAndMakeVisible (functionsTree);
    setUpFilterLabel (headerLabel, "Global Snapshot Filter:", 18.0f);
    addAndMakeVisible (headerLabel);
    setUpFilterLabel (recalledLabel, "Recalled", 15.0f);
    addAndMakeVisible (recalledLabel);
    setUpFilterLabel (notRecalledLabel, "Not Recalled", 15.0f);
    addAndMakeVisible (notRecalledLabel);

    {
        const auto options = EmbeddedImages::OptionsIcon.createDrawable();
        presetsButton.setImages (options.get(), nullptr, nullptr);
    }
    presetsButton.setComponentID ("Presets");
    // The casts give the braced list a single element type; without them the loop would not
    // compile, as the buttons are of different classes.
    for (auto* b : { (juce::Button*) &presetsButton, (juce::Button*) &allButton, (juce::Button*) &noneButton })
    {
        addAndMakeVisible (b);
        b->addListener (this);
    }
    allButton.setName ("All");
    allButton.setComponentID ("All");
    noneButton.setName ("None");
    noneButton.setComponentID ("None");

    readPresets();
    setSnapshot (nullptr);
    setSize (450, 500);
}

// Defined here, where SnapshotFilter is a complete type: the header just declares it, and the
// preset array must delete its objects.
GlobalSnapshotFilterEditor::~GlobalSnapshotFilterEditor() = default;

// Null when there is no module or the module has no list, so callers have to test the result.
GlobalSnapshotList* GlobalSnapshotFilterEditor::getList() const
{
    return dataModule != nullptr ? dataModule->getGlobalSnapshotList() : nullptr;
}

juce::File GlobalSnapshotFilterEditor::getPresetsFile()
{
    return getAppDataFile ("filterPresets.xml");
}

// Null is a valid argument: it detaches both trees and disables the editor along with its
// children.
void GlobalSnapshotFilterEditor::setSnapshot (GlobalSnapshot* newSnapshot)
{
    snapshot = newSnapshot;
    processorsTree.setSnapshot (newSnapshot);
    setEnabled (newSnapshot != nullptr);
    functionsTree.setSnapshot (newSnapshot);
}

void GlobalSnapshotFilterEditor::repaintTrees()
{
    functionsTree.repaint();
    processorsTree.repaint();
}

//==============================================================================
void GlobalSnapshotFilterEditor::readPresets()
{
    presets.clear();
    const auto file = getPresetsFile();
    // A missing file is no error: there are no presets, and the default filter keeps its current
    // state.
    if (! file.existsAsFile())
        return;

    juce::ValueTree stored;
    if (const auto read = readPresetsFile (file, stored); read.failed())
    {
        // Kept aside rather than written over by the next change of presets.
        PromptService::postMessage (
            juce::MessageBoxIconType::WarningIcon, TRANS ("Filter presets not read"),
            moveUnreadableFileAside (file, "The filter presets file",
                                     "there are no presets; the default filter stays as it is")
                + ":\n" + read.getErrorMessage());
        return;
    }
    // This has to come before the filters read their entries, because they look their flags up by
    // bare id.
    renameProcessorFlags (stored, false);

    for (int i = 0; i < stored.getNumChildren(); ++i)
    {
        const auto entry = stored.getChild (i);
        if (! SnapshotFilter::isStoredFilter (entry))
            continue; // not a filter: it would be one no click can change

        // The first place is decided by position, not by the first valid entry: if entry 0 is bad,
        // entry 1 is still a preset and does not become the default.
        if (i == 0)
        {
            if (auto* list = getList())
                list->getDefaultFilter().readFromValueTree (entry);
            continue;
        }

        auto* preset = presets.add (new SnapshotFilter());
        preset->readFromValueTree (entry);
    }
}

void GlobalSnapshotFilterEditor::writePresets() const
{
    juce::ValueTree stored (presetsRoot);

    auto writeEntry = [&stored] (const SnapshotFilter& filter) {
        juce::ValueTree entry (presetEntry);
        filter.writeToValueTree (entry);
        stored.appendChild (entry, nullptr);
    };

    // The first place must be filled even without a list, or the next read would take the first
    // preset for the default filter.
    if (auto* list = getList())
        writeEntry (list->getDefaultFilter());
    else
        writeEntry (SnapshotFilter());

    for (auto* preset : presets)
        writeEntry (*preset);

    // Renames just the temporary tree built above, so the filters in memory keep their bare ids.
    renameProcessorFlags (stored, true);
    if (auto xml = stored.createXml())
    {
        const auto written = SafeFileWriter::writeXml (getPresetsFile(), *xml);
        // A failed write is logged and not shown; the change stays in memory, and the next
        // successful write includes it.
        if (written.failed())
            juce::Logger::writeToLog ("Filter presets not saved: " + written.getErrorMessage());
    }
}

// With 3 presets the load ids are 100 to 102 and the delete ids 1000 to 1002. With 950 presets the
// load ids reach 1049, so the delete ids start at 1050. The start depends on the current number of
// presets, so an id has to be decoded before that number changes.
int GlobalSnapshotFilterEditor::deletePresetId (int index) const noexcept
{
    return juce::jmax (firstDeleteId, loadPresetId (presets.size())) + index;
}

void GlobalSnapshotFilterEditor::showPresetsMenu()
{
    juce::PopupMenu menu, loadMenu, deleteMenu;
    menu.addItem (useAsDefaultId, "Use as Default Filter");
    menu.addItem (saveNewPresetId, "Save New Preset");
    for (int i = 0; i < presets.size(); ++i)
    {
        loadMenu.addItem (loadPresetId (i), presets[i]->getName());
        deleteMenu.addItem (deletePresetId (i), presets[i]->getName());
    }
    menu.addSubMenu ("Load Preset", loadMenu);
    menu.addSubMenu ("Delete Preset", deleteMenu);

    // The menu may run a modal loop in which the editor is deleted, so no member may be touched
    // after it until self has been tested.
    juce::Component::SafePointer<GlobalSnapshotFilterEditor> self (this);
    const int result = PromptService::get().showMenu (menu);
    if (self != nullptr)
        performPresetsMenuItem (result);
}

// An id that matches no branch, such as 0, changes nothing. The snapshot may be missing: deleting
// a preset works without one, while the other items then do nothing.
void GlobalSnapshotFilterEditor::performPresetsMenuItem (int itemId)
{
    auto* s = snapshot.get();

    if (itemId == useAsDefaultId)
    {
        if (auto* list = getList(); list != nullptr && s != nullptr)
        {
            list->getDefaultFilter().copyFrom (s->getFilter());
            writePresets();
        }
    }
    else if (itemId == saveNewPresetId)
    {
        if (s == nullptr)
            return;
        juce::String name ("Preset");
        juce::Component::SafePointer<GlobalSnapshotFilterEditor> self (this);
        // The order of the two tests matters: self is looked at after the question has returned,
        // when the editor may be gone.
        if (! PromptService::get().askForName ("Filter Preset", "Name of preset", name) || self == nullptr)
            return;
        s = snapshot.get(); // the question ran a modal loop
        if (s == nullptr)
            return;
        // The array owns the new filter, and adding it at the end keeps the indexes of the
        // existing presets.
        auto* preset = presets.add (new SnapshotFilter());
        preset->copyFrom (s->getFilter());
        preset->setName (name);
        writePresets();
    }
    else if (itemId >= deletePresetId (0) && itemId < deletePresetId (presets.size()))
    {
        // With 3 presets, id 1001 removes index 1. The filter is deleted with its slot, and later
        // presets move down by one, as do their menu ids.
        presets.remove (itemId - deletePresetId (0));
        writePresets();
    }
    else if (itemId >= loadPresetId (0) && itemId < loadPresetId (presets.size()))
    {
        if (s != nullptr)
        {
            // Copies the preset's values, so later edits of the snapshot's filter leave the preset
            // alone. No preset changed, hence no write.
            s->getFilter().copyFrom (*presets[itemId - loadPresetId (0)]);
            repaintTrees();
        }
    }
}

void GlobalSnapshotFilterEditor::setEverything (bool filtered)
{
    auto* s = snapshot.get();
    if (s == nullptr || dataModule == nullptr)
        return;

    // The filter is given explicit processor ids, so the plug-ins and chains present at this
    // moment are collected first. Without an audio core the chain list stays empty and the call
    // still goes ahead.
    juce::Array<int> pluginIds, chainIds;
    for (auto* plugin : dataModule->getPluginManager().getLoadedPlugins())
        if (plugin != nullptr)
            pluginIds.add (plugin->getProcessorId());
    if (auto* core = dataModule->getAudioCore())
    {
        auto& chains = core->getChainManager();
        for (int i = 0; i < chains.getNumChains(); ++i)
            if (auto* chain = chains.getChain (i))
                chainIds.add (chain->getProcessorId());
    }

    if (filtered)
        s->getFilter().filterEverything (pluginIds, chainIds);
    else
        s->getFilter().filterNothing (pluginIds, chainIds);
    repaintTrees();
}

void GlobalSnapshotFilterEditor::buttonClicked (juce::Button* button)
{
    if (button == &allButton)
        setEverything (true);
    else if (button == &noneButton)
        setEverything (false);
    else if (button == &presetsButton)
        showPresetsMenu();
}

//==============================================================================
void GlobalSnapshotFilterEditor::paint (juce::Graphics& g)
{
    // The two squares are the colour key for the "Recalled" and "Not Recalled" labels, so their
    // positions have to follow those set in resized().
    g.fillAll (colourDarkGrey);
    g.setColour (juce::Colour (0xeb99ff00));
    g.fillRoundedRectangle (5.0f, 26.0f, 10.0f, 10.0f, 2.0f);
    g.setColour (colourAlertPink);
    g.fillRoundedRectangle (83.0f, 26.0f, 10.0f, 10.0f, 2.0f);
}

void GlobalSnapshotFilterEditor::resized()
{
    // Buttons keep their distance from the right edge, while the trees have fixed widths and
    // follow the height. At 450 by 500 the trees are 437 high and end 7 pixels above the bottom,
    // and "All" starts at x = 292.
    const int w = getWidth(), h = getHeight();
    headerLabel.setBounds (0, 0, 184, 24);
    recalledLabel.setBounds (13, 18, 80, 24);
    notRecalledLabel.setBounds (91, 18, 88, 24);
    functionsLabel.setBounds (0, 38, 150, 18);
    pluginsLabel.setBounds (229, 38, 150, 18);
    functionsTree.setBounds (4, 56, 220, h - 63);
    processorsTree.setBounds (233, 56, 207, h - 63);
    allButton.setBounds (w - 158, 4, 49, 24);
    noneButton.setBounds (w - 106, 4, 49, 24);
    presetsButton.setBounds (w - 53, 4, 49, 25);
}
