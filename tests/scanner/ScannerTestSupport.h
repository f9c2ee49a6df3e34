// Shared by the scanner tests: folders of test plug-ins and the two files
// that Tamblin writes.
#pragma once

#include "base/AppData.h"
#include "plugins/TestPlugins.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

namespace ScannerTestSupport
{
/** A new folder inside parent holding links to the test plug-ins of one
    format, without the one that crashes unless asked for. */
inline juce::File pluginFolder (const juce::File& parent, int formatIndex, bool withCrasher)
{
    auto folder = parent.getNonexistentChildFile (PluginFormatList::getFormatName (formatIndex) + "-plugins", {}, false);
    folder.createDirectory();
    for (auto& name : TestPlugins::names())
    {
        if (name == "VelarionTestCrash" && ! withCrasher)
            continue;
        auto source = TestPlugins::file (formatIndex, name);
        source.createSymbolicLink (folder.getChildFile (source.getFileName()), true);
    }
    return folder;
}

inline juce::File pluginsFile() { return getAppDataFolder().getChildFile ("Plugins.xml"); }
inline juce::File crashMarkerFile() { return getAppDataFolder().getChildFile ("CrashedPlugs.xml"); }

/** A value of "Plugins.xml" that is an XML document, or null. */
inline std::unique_ptr<juce::XmlElement> xmlValue (const juce::String& key)
{
    if (auto doc = juce::parseXMLIfTagMatches (pluginsFile(), "PROPERTIES"))
        for (auto* value : doc->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == key && value->getFirstChildElement() != nullptr)
                return std::make_unique<juce::XmlElement> (*value->getFirstChildElement());
    return {};
}

/** A value of "Plugins.xml" as text (an XML value in one line). */
inline juce::String textValue (const juce::String& key)
{
    if (auto doc = juce::parseXMLIfTagMatches (pluginsFile(), "PROPERTIES"))
        for (auto* value : doc->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == key)
                return value->getFirstChildElement() != nullptr
                           ? value->getFirstChildElement()->toString (
                               juce::XmlElement::TextFormat().singleLine().withoutHeader())
                           : value->getStringAttribute ("val");
    return {};
}

inline bool hasKey (const juce::String& key)
{
    if (auto doc = juce::parseXMLIfTagMatches (pluginsFile(), "PROPERTIES"))
        for (auto* value : doc->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == key)
                return true;
    return false;
}

/** The known list as stored in "Plugins.xml". */
inline std::unique_ptr<juce::KnownPluginList> knownList()
{
    auto list = std::make_unique<juce::KnownPluginList>();
    if (auto xml = xmlValue ("KnownPluginList"))
        list->recreateFromXml (*xml);
    return list;
}

/** The names of the known types of one format, sorted. */
inline juce::StringArray knownNames (const juce::KnownPluginList& list, const juce::String& format)
{
    juce::StringArray names;
    for (auto& type : list.getTypes())
        if (type.pluginFormatName == format)
            names.add (type.name);
    names.sort (true);
    return names;
}

/** The identifiers listed in the crash marker. */
inline juce::StringArray crashMarkerLines()
{
    juce::StringArray lines;
    crashMarkerFile().readLines (lines);
    lines.removeEmptyStrings();
    return lines;
}

inline juce::StringArray goodNames()
{
    return { "VelarionTestGain",     "VelarionTestLatency",   "VelarionTestMidiOnly",
             "VelarionTestNarrowEditor", "VelarionTestNoEditor", "VelarionTestRecorder",
             "VelarionTestSynth",    "VelarionTestTranspose", "VelarionTestWideEditor" };
}
} // namespace ScannerTestSupport
