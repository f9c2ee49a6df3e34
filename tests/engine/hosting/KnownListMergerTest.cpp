/*
 * Tries a three-way merge of plug-in lists: the list read at the start, the one on disk now and
 * the one a scan produced. Every case writes its lists in a short notation that becomes XML for
 * the merger, and the merged XML is turned back into the same notation and compared as an ordered
 * list of strings, so the order of the entries is checked as well as their presence.
 */
#include "engine/hosting/KnownListMerger.h"
#include <gtest/gtest.h>

namespace
{
/** A list written as "P:name" (a plug-in type) and "B:id" (blacklisted). */
std::unique_ptr<juce::XmlElement> list (std::initializer_list<const char*> entries)
{
    auto xml = std::make_unique<juce::XmlElement> ("KNOWNPLUGINS");
    for (juce::String entry : entries)
    {
        if (entry.startsWith ("P:"))
        {
            auto* e = xml->createNewChildElement ("PLUGIN");
            // "P:A@1" becomes name "A", file "/plugins/A" and file time "1". Without an "@" the
            // name is the whole rest and the file time an empty string.
            e->setAttribute ("name", entry.substring (2).upToFirstOccurrenceOf ("@", false, false));
            e->setAttribute ("file", "/plugins/" + entry.substring (2).upToFirstOccurrenceOf ("@", false, false));
            e->setAttribute ("fileTime", entry.fromFirstOccurrenceOf ("@", false, false));
        }
        else
        {
            xml->createNewChildElement ("BLACKLISTED")->setAttribute ("id", entry.substring (2));
        }
    }
    return xml;
}

juce::StringArray entriesOf (const juce::XmlElement& xml)
{
    juce::StringArray entries;
    for (auto* e : xml.getChildIterator())
    {
        if (e->hasTagName ("PLUGIN"))
        {
            juce::String text = "P:" + e->getStringAttribute ("name");
            // An empty file time is left out, so that an entry written as "P:A" comes back as
            // "P:A" and not as "P:A@".
            if (e->getStringAttribute ("fileTime").isNotEmpty())
                text << "@" << e->getStringAttribute ("fileTime");
            entries.add (text);
        }
        else
        {
            entries.add ("B:" + e->getStringAttribute ("id"));
        }
    }
    return entries;
}

struct MergeCase
{
    const char* what;
    // A null base or onDisk stands for a list that could not be read; ours is dereferenced and
    // must be set.
    std::unique_ptr<juce::XmlElement> base, onDisk, ours;
    // Entries kept from the disk come first, then what the scan adds; a replaced type moves behind
    // the kept ones, as in "P:X", "P:A@2".
    juce::StringArray expected;
};
} // namespace

TEST (KnownListMerger, KeepsOthersChangesAndAddsTheScans)
{
    MergeCase cases[] = {
        { "nothing changed elsewhere: the scan's list",
          list ({ "P:A" }), list ({ "P:A" }), list ({ "P:A", "P:B", "B:C" }), { "P:A", "P:B", "B:C" } },
        { "a type added elsewhere is kept",
          list ({ "P:A" }), list ({ "P:A", "P:X" }), list ({ "P:A", "P:B" }), { "P:A", "P:X", "P:B" } },
        { "a type removed elsewhere stays removed",
          list ({ "P:A", "P:R" }), list ({ "P:A" }), list ({ "P:A", "P:R", "P:B" }), { "P:A", "P:B" } },
        { "a type the scan replaced (rescanned) is replaced",
          list ({ "P:A@1" }), list ({ "P:A@1", "P:X" }), list ({ "P:A@2" }), { "P:X", "P:A@2" } },
        { "a blacklisting from the crash marker is added once",
          list ({}), list ({ "B:/p/Crash.so" }), list ({ "B:/p/Crash.so" }), { "B:/p/Crash.so" } },
        { "no list read at the start, none on disk now",
          nullptr, nullptr, list ({ "P:A" }), { "P:A" } },
        { "no list readable on disk now: the scan's list whole, never emptied",
          list ({ "P:A" }), nullptr, list ({ "P:A", "P:B" }), { "P:A", "P:B" } },
    };

    for (auto& c : cases)
    {
        auto merged = KnownListMerger::merge (c.base.get(), c.onDisk.get(), *c.ours);
        ASSERT_NE (merged, nullptr);
        EXPECT_TRUE (merged->hasTagName ("KNOWNPLUGINS"));
        EXPECT_EQ (entriesOf (*merged), c.expected) << c.what;
    }
}
