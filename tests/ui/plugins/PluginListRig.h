// Shared by the plug-in list manager tests: an application-support folder
// of its own, scripted prompts, a plug-in manager on the usual files, known
// types whose files exist, and a stand-in for the scanner program.
#pragma once

#include "base/AppData.h"
#include "engine/hosting/PluginFormatList.h"
#include "library/plugins/PluginManager.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/plugins/PluginListTableListBox.h"
#include <gtest/gtest.h>
#include <memory>

namespace PluginListRig
{
inline juce::File pluginsFile() { return getAppDataFolder().getChildFile ("Plugins.xml"); }
inline juce::File crashMarker() { return getAppDataFolder().getChildFile ("CrashedPlugs.xml"); }
inline juce::File hiddenFile() { return getAppDataFolder().getChildFile ("HiddenPlugins.xml"); }

/** A VST3 type whose file exists (a plain file is enough for the list). */
inline juce::PluginDescription typeIn (const juce::File& folder, const juce::String& name, const juce::String& vendor,
                                       const juce::String& fileName = {})
{
    const auto file = folder.getChildFile ((fileName.isEmpty() ? name : fileName) + ".vst3");
    if (! file.exists())
        file.replaceWithText ("not a plug-in");

    juce::PluginDescription type;
    type.name = type.descriptiveName = name;
    type.pluginFormatName = "VST3";
    type.manufacturerName = vendor;
    type.category = "Fx";
    type.version = "1.0.A";
    type.fileOrIdentifier = file.getFullPathName();
    type.uniqueId = type.deprecatedUid = name.hashCode();
    type.numInputChannels = 2;
    type.numOutputChannels = 2;
    return type;
}

/** Writes "Plugins.xml" as the scanner does: the known list and, when
    given, the failed list. */
inline void writePluginsFile (const juce::File& target, const juce::Array<juce::PluginDescription>& types,
                              const juce::StringArray& blacklisted = {}, const juce::XmlElement* failed = nullptr)
{
    juce::KnownPluginList list;
    for (auto& type : types)
        list.addType (type);
    for (auto& path : blacklisted)
        list.addToBlacklist (path);

    juce::PropertiesFile file (target, appDataPropertiesOptions());
    file.setValue ("KnownPluginList", list.createXml().get());
    if (failed != nullptr)
        file.setValue ("FailedPluginList", failed);
    ASSERT_TRUE (file.save());
}

inline std::unique_ptr<juce::XmlElement> failedList (const juce::StringArray& paths)
{
    auto failed = std::make_unique<juce::XmlElement> ("FAILEDPLUGINS");
    for (auto& path : paths)
    {
        auto* child = failed->createNewChildElement ("PLUGIN");
        child->setAttribute ("name", juce::File (path).getFileName());
        child->setAttribute ("file", path);
    }
    return failed;
}

/** A value of "Plugins.xml" as stored on disk now. */
inline std::unique_ptr<juce::XmlElement> storedXml (const juce::String& key)
{
    juce::PropertiesFile file (pluginsFile(), appDataPropertiesOptions());
    return file.getXmlValue (key);
}

inline juce::StringArray storedTypeNames()
{
    juce::StringArray names;
    if (auto xml = storedXml ("KnownPluginList"))
    {
        juce::KnownPluginList list;
        list.recreateFromXml (*xml);
        for (auto& type : list.getTypes())
            names.add (type.name);
    }
    names.sort (true);
    return names;
}

/** The given property of every row, in table order. */
inline juce::StringArray column (const PluginListTableListBox& manager, const juce::String& property)
{
    juce::StringArray values;
    for (const auto& row : manager.getTableData())
        values.add (row[juce::Identifier (property)].toString());
    return values;
}

inline int rowWithPath (const PluginListTableListBox& manager, const juce::String& path)
{
    const auto& data = manager.getTableData();
    for (int i = 0; i < data.getNumChildren(); ++i)
        if (data.getChild (i)["Path"].toString() == path)
            return i;
    return -1;
}

inline juce::StringArray readLines (const juce::File& file)
{
    juce::StringArray lines;
    file.readLines (lines);
    lines.removeEmptyStrings();
    return lines;
}

/** A stand-in for the scanner program: a shell script that records its
    arguments (one a line, its own path first) in "args.txt", copies the
    fixture "Plugins.xml" and crash marker into place when they exist, and
    then runs the given ending ("exit 0", "kill -SEGV $$", or waiting). */
inline juce::File writeFakeScanner (const juce::File& folder, const juce::String& ending)
{
    const auto script = folder.getChildFile ("FakeTamblin");
    const auto quote = [] (const juce::File& f) { return "'" + f.getFullPathName() + "'"; };
    const auto fixturePlugins = folder.getChildFile ("fixture-Plugins.xml");
    const auto fixtureMarker = folder.getChildFile ("fixture-CrashedPlugs.xml");

    script.replaceWithText ("#!/bin/sh\n"
                            "printf '%s\\n' \"$0\" \"$@\" > " + quote (folder.getChildFile ("args.tmp")) + "\n"
                            "mv " + quote (folder.getChildFile ("args.tmp")) + " " + quote (folder.getChildFile ("args.txt")) + "\n"
                            "[ -f " + quote (fixturePlugins) + " ] && cp " + quote (fixturePlugins) + " " + quote (pluginsFile()) + "\n"
                            "[ -f " + quote (fixtureMarker) + " ] && cp " + quote (fixtureMarker) + " " + quote (crashMarker()) + "\n"
                            "touch " + quote (folder.getChildFile ("written")) + "\n"
                            + ending + "\n",
                            false, false, "\n");
    script.setExecutePermission (true);
    return script;
}

/** Waits until the file exists, running the message loop. */
inline bool waitForFile (const juce::File& file, int timeoutMs = 20000)
{
    return TestHelpers::runMessageLoopUntil ([&] { return file.exists(); }, timeoutMs);
}

/** Everything a test of the list manager needs, on a fresh application-
    support folder. */
struct Rig
{
    Rig()
    {
        pluginFiles.createDirectory();
    }

    /** The plug-in manager, made on first use (after the test has written
        its files). */
    PluginManager& manager()
    {
        if (pluginManager == nullptr)
            pluginManager = std::make_unique<PluginManager>();
        return *pluginManager;
    }

    std::unique_ptr<PluginListTableListBox> openList()
    {
        return std::make_unique<PluginListTableListBox> (manager());
    }

    /** Selects the rows of the given paths only. */
    static void select (PluginListTableListBox& list, const juce::StringArray& paths)
    {
        juce::SparseSet<int> rows;
        for (auto& path : paths)
        {
            const int row = rowWithPath (list, path);
            EXPECT_GE (row, 0) << path;
            rows.addRange ({ row, row + 1 });
        }
        list.getTable().setSelectedRows (rows, juce::dontSendNotification);
    }

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    juce::File pluginFiles = appData.getHome().getChildFile ("plugin-files");
    std::unique_ptr<PluginManager> pluginManager;
};
} // namespace PluginListRig
