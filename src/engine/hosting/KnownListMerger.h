#pragma once

#include <juce_core/juce_core.h>
#include <memory>

/** Merges the known-plug-in list of a running scan into the one on disk.
    "Plugins.xml" is shared: Velarion (and other scanners) may rewrite the
    list while a scan runs.  A three-way merge keeps their changes and adds
    the scan's own: an entry (a plug-in type or a blacklisted identifier)
    that the scan added since the last sync is added, one that the scan
    dropped is dropped, and everything else stays as on disk.

    All three lists are KnownPluginList XML ("KNOWNPLUGINS" with "PLUGIN"
    and "BLACKLISTED" children). */
class KnownListMerger
{
public:
    /** base: the list as last read from or written to disk (null when there
        was none); onDisk: the list on disk now (null when there is none);
        ours: the scan's list now.  Returns the list to write: the entries of
        onDisk in their order, without those the scan dropped, followed by
        the scan's additions in their order.  Without a list on disk (none,
        or one that cannot be read) that is ours as it is. */
    static std::unique_ptr<juce::XmlElement> merge (const juce::XmlElement* base, const juce::XmlElement* onDisk,
                                                    const juce::XmlElement& ours);
};
