/*
 * Puts PluginManager through its paces in a temporary application data folder: a test writes
 * "Plugins.xml" or the hidden-types file, constructs a manager that reads it, and compares the
 * lists in memory with those on disk. The helpers open the properties file anew on each call, so
 * what they return was really saved. A test that uses files creates its TemporaryAppDataFolder
 * first, since the helpers and the manager find their paths through that folder. A manager built
 * from two empty arguments works in memory and writes no "Plugins.xml".
 */
#include "base/AppData.h"
#include "library/plugins/PluginManager.h"
#include "library/plugins/thumbnailDbAccess.h"
#include "plugins/TestPlugins.h"
#include "support/TemporaryAppDataFolder.h"
#include <gtest/gtest.h>

namespace
{
// Describes a type without any plug-in behind it; nothing is expected at the default path. Both
// ids are the hash of the maker, so two types by one maker differ by their file alone, as the two
// "Acme" types in the hidden-types test do.
juce::PluginDescription typeOf (const juce::String& format, const juce::String& maker,
                                const juce::String& file = "/nowhere/plugin")
{
    juce::PluginDescription type;
    type.name = type.descriptiveName = "Type by " + maker;
    type.pluginFormatName = format;
    type.manufacturerName = maker;
    type.fileOrIdentifier = file;
    type.uniqueId = type.deprecatedUid = maker.hashCode();
    return type;
}

/** "Plugins.xml" as another program (Tamblin) writes it: every key given. */
void writePluginsFile (std::initializer_list<std::pair<const char*, const char*>> values,
                       const juce::XmlElement* knownList = nullptr)
{
    // Opening the file loads what it already holds, so keys that the call does not name keep their
    // values, and leaving out the list keeps a stored one.
    juce::PropertiesFile file (KnownPluginsFile::getDefaultFile(), appDataPropertiesOptions());
    for (auto& [key, value] : values)
        file.setValue (key, value);
    if (knownList != nullptr)
        file.setValue (KnownPluginsFile::knownPluginListKey, knownList);
    // A failed ASSERT returns from this helper only: the calling test is marked as failed but runs
    // on.
    ASSERT_TRUE (file.save());
}

juce::String storedValue (const juce::String& key)
{
    juce::PropertiesFile file (KnownPluginsFile::getDefaultFile(), appDataPropertiesOptions());
    return file.getValue (key);
}

// The result is never null. Without a stored list, or with an element that is not a known list, it
// is an empty list.
std::unique_ptr<juce::KnownPluginList> storedKnownList()
{
    juce::PropertiesFile file (KnownPluginsFile::getDefaultFile(), appDataPropertiesOptions());
    auto list = std::make_unique<juce::KnownPluginList>();
    if (auto xml = file.getXmlValue (KnownPluginsFile::knownPluginListKey))
        list->recreateFromXml (*xml);
    return list;
}

/** A known list with the real test plug-ins of the VST3 format. */
std::unique_ptr<juce::XmlElement> listOfTestPlugins (const juce::StringArray& names)
{
    PluginManager scratch ({}, {});
    juce::KnownPluginList list;
    // A name that cannot be described is left out without a failure here, so the callers' checks
    // of names and counts are what reveal a test plug-in that is not built.
    for (auto& name : names)
        if (auto type = TestPlugins::describe (scratch.getFormatManager(), PluginFormatList::vst3Index, name))
            list.addType (*type);
    return list.createXml();
}

// Sorted without regard to case, so the order in which types were added does not matter; expected
// arrays have to be written in alphabetical order.
juce::StringArray namesOf (const juce::KnownPluginList& list)
{
    juce::StringArray names;
    for (auto& type : list.getTypes())
        names.add (type.name);
    names.sort (true);
    return names;
}
} // namespace

TEST (PluginManager, ExcludesTheListedMakersOfEachFormatOnly)
{
    struct Case { const char* format; const char* maker; bool excluded; };
    for (auto c : { Case { "VST", "TC Electronic", true }, Case { "VST", "Softube", true },
                    Case { "VST", "Eiosis", false }, Case { "VST3", "Eiosis", true },
                    Case { "VST3", "TC Electronic", true }, Case { "VST3", "Softube", true },
                    Case { "VST3", "softube", false }, Case { "AudioUnit", "TC Electronic", false },
                    Case { "AudioUnit", "Slate Digital", false }, Case { "VST3", "Acme", false } })
        EXPECT_EQ (PluginManager::isExcludedPluginType (typeOf (c.format, c.maker)), c.excluded)
            << c.format << " by " << c.maker;
}

// The question is static and takes no manager, so each call has to see the file as it is now: the
// answer changes from false to true with no reload between.
TEST (PluginManager, HiddenTypesComeFromTheHiddenPluginsFile)
{
    TemporaryAppDataFolder appData;
    const auto hidden = typeOf ("VST3", "Acme", "/plugins/Hidden.vst3");
    const auto shown = typeOf ("VST3", "Acme", "/plugins/Shown.vst3");
    const auto file = getAppDataFile (PluginManager::hiddenPluginsFileName);

    EXPECT_FALSE (PluginManager::isPluginHidden (hidden)) << "no file";

    // The entry is complete but the root element is never closed. A file that does not parse hides
    // nothing.
    file.replaceWithText ("<HiddenPlugins><plugin plugid=\"/plugins/Hidden.vst3\"/>");
    EXPECT_FALSE (PluginManager::isPluginHidden (hidden)) << "not XML";

    // The two types are alike in name, maker, format and ids, so only the path in "plugid" can
    // tell them apart.
    file.replaceWithText ("<HiddenPlugins><plugin plugid=\"/plugins/Hidden.vst3\"/></HiddenPlugins>");
    EXPECT_TRUE (PluginManager::isPluginHidden (hidden));
    EXPECT_FALSE (PluginManager::isPluginHidden (shown));
}

TEST (PluginManager, ReadsTheKnownListAndDropsTypesThatAreGone)
{
    TemporaryAppDataFolder appData;
    auto xml = listOfTestPlugins ({ "VelarionTestGain", "VelarionTestLatency" });
    ASSERT_NE (xml, nullptr);

    // A type whose file was uninstalled, and a stored Audio Unit, which
    // cannot be checked here and stays.
    juce::KnownPluginList withExtras;
    // This empties the list before filling it, so the extra types have to be added afterwards.
    withExtras.recreateFromXml (*xml);
    withExtras.addType (typeOf ("VST3", "Gone", "/no/such/Gone.vst3"));
    auto audioUnit = typeOf ("AudioUnit", "Apple", "AudioUnit:Effects/aufx,dely,appl");
    withExtras.addType (audioUnit);
    writePluginsFile ({}, withExtras.createXml().get());

    PluginManager manager;
    EXPECT_EQ (namesOf (manager.getKnownList()),
               juce::StringArray ({ "Type by Apple", "VelarionTestGain", "VelarionTestLatency" }));
    EXPECT_EQ (manager.getCrashedPluginsFile(), getAppDataFolder().getChildFile ("CrashedPlugs.xml"));
}

TEST (PluginManager, AFileThatIsNotAKnownListLeavesTheListAsItIs)
{
    TemporaryAppDataFolder appData;
    // The texts fail at three depths: the list inside the value is cut off, the value holds
    // another element, the file is not XML at all. "garbage" has to come last, because the check
    // after the loop expects the copy kept aside to be that one.
    for (auto text : { "<PROPERTIES><VALUE name=\"KnownPluginList\" val=\"&lt;KNOWNPLUGINS\"/></PROPERTIES>",
                       "<PROPERTIES><VALUE name=\"KnownPluginList\"><OTHER/></VALUE></PROPERTIES>", "garbage" })
    {
        KnownPluginsFile::getDefaultFile().replaceWithText (text);
        PluginManager manager;
        EXPECT_EQ (manager.getKnownList().getNumTypes(), 0) << text;
    }

    // A file that is not a properties file at all is kept aside, not
    // written over.
    EXPECT_EQ (getAppDataFolder().getChildFile ("Plugins.xml.bad").loadFileAsString(), "garbage");
    EXPECT_NE (juce::parseXML (KnownPluginsFile::getDefaultFile()), nullptr);

    // On reload an unreadable file keeps what was known.
    writePluginsFile ({}, listOfTestPlugins ({ "VelarionTestGain" }).get());
    PluginManager manager;
    ASSERT_EQ (manager.getKnownList().getNumTypes(), 1);
    KnownPluginsFile::getDefaultFile().replaceWithText ("<PROPERTIES><VALUE name=");
    // A reload that emptied the list before parsing the file would leave 0 types here instead of
    // 1.
    manager.reloadKnownPluginList();
    EXPECT_EQ (manager.getKnownList().getNumTypes(), 1);
}

// A "Plugins.xml" that has become unreadable since it was read (a scan cut
// off while writing, a damaged disk) never costs the scanned types: the
// save keeps the list in memory, writes it whole and keeps the bad file
// aside.
TEST (PluginManager, AnUnreadableFileAtSaveKeepsTheListAndIsKeptAside)
{
    const juce::String unreadable[] = {
        "<PROPERTIES><VALUE name=",                                                        // cut off
        "<PROPERTIES><VALUE name=\"KnownPluginList\" val=\"&lt;KNOWNPLUGINS\"/></PROPERTIES>", // the list cut off
        "<PROPERTIES><VALUE name=\"KnownPluginList\"><OTHER/></VALUE></PROPERTIES>",           // not a list
    };

    for (const auto& text : unreadable)
    {
        SCOPED_TRACE (text);
        // A new folder for each text, so that a "Plugins.xml.bad" from one round cannot satisfy
        // the check of the next.
        TemporaryAppDataFolder appData;
        writePluginsFile ({}, listOfTestPlugins ({ "VelarionTestGain", "VelarionTestSynth" }).get());
        PluginManager manager;
        ASSERT_EQ (manager.getKnownList().getNumTypes(), 2);

        KnownPluginsFile::getDefaultFile().replaceWithText (text);
        manager.addRecentPlugin ("VST3-VelarionTestGain-1-2"); // saves
        // This second save meets the file that the first one has just written whole. If it put
        // that file aside too, the check of "Plugins.xml.bad" below would fail.
        manager.saveKnownPluginList();

        const juce::StringArray both { "VelarionTestGain", "VelarionTestSynth" };
        EXPECT_EQ (namesOf (manager.getKnownList()), both);
        EXPECT_EQ (namesOf (*storedKnownList()), both);
        EXPECT_EQ (storedValue ("RecentPlugin0"), "VST3-VelarionTestGain-1-2");
        EXPECT_EQ (getAppDataFolder().getChildFile ("Plugins.xml.bad").loadFileAsString(), text);

        // A later start reads the list again.
        PluginManager next;
        EXPECT_EQ (namesOf (next.getKnownList()), both);
    }
}

TEST (PluginManager, RecentTypesSkipEmptyKeysAndKeepFiveNewestFirst)
{
    TemporaryAppDataFolder appData;
    writePluginsFile ({ { "RecentPlugin0", "A" }, { "RecentPlugin1", "" }, { "RecentPlugin2", "C" } });

    PluginManager manager;
    EXPECT_EQ (manager.getRecentPlugins(), juce::StringArray ({ "A", "C" }));

    manager.addRecentPlugin ("C"); // already recent: nothing moves
    EXPECT_EQ (manager.getRecentPlugins(), juce::StringArray ({ "A", "C" }));

    // From A, C the list grows to D, A, C, then E, D, A, C, then F, E, D, A, C. That is five, so G
    // pushes out the oldest, C.
    for (auto id : { "D", "E", "F", "G" })
        manager.addRecentPlugin (id);
    EXPECT_EQ (manager.getRecentPlugins(), juce::StringArray ({ "G", "F", "E", "D", "A" }));

    // Written and saved at once.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ (storedValue ("RecentPlugin" + juce::String (i)), manager.getRecentPlugins()[i]);
}

// "Plugins.xml" is written by Tamblin too: a save here re-reads the file and
// keeps the types and keys that Tamblin wrote since this side read it,
// while a type this side dropped stays dropped.
TEST (PluginManager, SavingKeepsWhatTamblinWroteMeanwhile)
{
    TemporaryAppDataFolder appData;
    auto initial = listOfTestPlugins ({ "VelarionTestGain" });
    ASSERT_NE (initial, nullptr);
    juce::KnownPluginList withGone;
    withGone.recreateFromXml (*initial);
    // The gone type stands in the file both now and after the other program's scan, so a save that
    // simply took over every type it finds would bring it back.
    withGone.addType (typeOf ("VST3", "Gone", "/no/such/Gone.vst3"));
    writePluginsFile ({}, withGone.createXml().get());

    PluginManager manager; // drops the gone type
    ASSERT_EQ (namesOf (manager.getKnownList()), juce::StringArray ({ "VelarionTestGain" }));

    // Tamblin scans meanwhile: a new type, its own keys.
    auto scanned = withGone.createXml();
    auto more = listOfTestPlugins ({ "VelarionTestSynth" });
    // An XmlElement owns its children, so the scanned list is given a copy and the source list
    // keeps its own element.
    scanned->addChildElement (new juce::XmlElement (*more->getFirstChildElement()));
    writePluginsFile ({ { "lastPluginScanPath_VST3", "/scan/here" }, { "FailedPluginList", "<FAILEDPLUGINS/>" } },
                      scanned.get());

    manager.addRecentPlugin ("VST3-VelarionTestGain-1-2");
    manager.saveKnownPluginList();

    EXPECT_EQ (namesOf (*storedKnownList()), juce::StringArray ({ "VelarionTestGain", "VelarionTestSynth" }));
    EXPECT_EQ (namesOf (manager.getKnownList()), juce::StringArray ({ "VelarionTestGain", "VelarionTestSynth" }));
    EXPECT_EQ (storedValue ("lastPluginScanPath_VST3"), "/scan/here");
    // PropertiesFile stores a value that parses as XML as a child element and makes text of it
    // again on reading, so the text may differ in form from what was set.
    EXPECT_TRUE (storedValue ("FailedPluginList").contains ("FAILEDPLUGINS"));
    EXPECT_EQ (storedValue ("RecentPlugin0"), "VST3-VelarionTestGain-1-2");
}

TEST (PluginManager, ReloadTakesTheScannedListAndTheRecentKeys)
{
    TemporaryAppDataFolder appData;
    PluginManager manager;
    EXPECT_EQ (manager.getKnownList().getNumTypes(), 0);

    writePluginsFile ({ { "RecentPlugin0", "X" } }, listOfTestPlugins ({ "VelarionTestGain", "VelarionTestSynth" }).get());
    manager.reloadKnownPluginList();
    EXPECT_EQ (namesOf (manager.getKnownList()), juce::StringArray ({ "VelarionTestGain", "VelarionTestSynth" }));
    EXPECT_EQ (manager.getRecentPlugins(), juce::StringArray ({ "X" }));
}

TEST (PluginManager, InMemoryItWritesNothing)
{
    TemporaryAppDataFolder appData;
    {
        // The inner scope destroys the manager before the check for the file, so a write made on
        // destruction would be noticed too.
        PluginManager manager ({}, {});
        manager.getKnownList().addType (typeOf ("VST3", "Acme"));
        manager.addRecentPlugin ("A");
        EXPECT_EQ (manager.getRecentPlugins(), juce::StringArray ({ "A" }));
        EXPECT_EQ (manager.getKnownPluginsFile(), nullptr);
    }
    EXPECT_FALSE (KnownPluginsFile::getDefaultFile().exists());
}

TEST (PluginManager, OwnsTheImageDatabaseThread)
{
    TemporaryAppDataFolder appData;
    PluginManager manager ({}, {});
    EXPECT_EQ (manager.getThumbnailThread().getThreadName(), "PluginDbThread");
    // The thread exists from the start but stays idle until a download or a capture needs it.
    EXPECT_FALSE (manager.getThumbnailThread().isThreadRunning());
}
