/*
 * Merges by set membership, with an entry's whole XML text as its key. One pass copies the disk's
 * entries, a second appends ours. An entry with one changed attribute therefore counts as the old
 * one dropped and a new one added.
 */
#include "engine/hosting/KnownListMerger.h"
#include <set>

namespace
{
juce::String keyOf (const juce::XmlElement& entry)
{
    return entry.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());
}

std::set<juce::String> keysOf (const juce::XmlElement* list)
{
    std::set<juce::String> keys;
    // A null base gives no keys: nothing counts as dropped, and all of ours are candidates to add.
    if (list != nullptr)
        for (auto* entry : list->getChildIterator())
            keys.insert (keyOf (*entry));
    return keys;
}
} // namespace

std::unique_ptr<juce::XmlElement> KnownListMerger::merge (const juce::XmlElement* base,
                                                          const juce::XmlElement* onDisk,
                                                          const juce::XmlElement& ours)
{
    // Nothing readable on disk says nothing about what others dropped: the
    // list in memory is written as it is, never emptied.
    if (onDisk == nullptr)
        return std::make_unique<juce::XmlElement> (ours);

    const auto baseKeys = keysOf (base);
    const auto ourKeys = keysOf (&ours);

    auto result = std::make_unique<juce::XmlElement> ("KNOWNPLUGINS");
    std::set<juce::String> written;

    auto add = [&] (const juce::XmlElement& entry, const juce::String& key)
    {
        if (written.insert (key).second)
            result->addChildElement (new juce::XmlElement (entry));
    };

    for (auto* entry : onDisk->getChildIterator())
    {
        const auto key = keyOf (*entry);
        // With base A B, ours A C and disk A B D, only B is dropped; the result is A D C.
        const bool droppedByUs = baseKeys.count (key) != 0 && ourKeys.count (key) == 0;
        if (! droppedByUs)
            add (*entry, key);
    }

    for (auto* entry : ours.getChildIterator())
    {
        const auto key = keyOf (*entry);
        // An entry in the base but gone from disk was removed by another writer, so ours must not
        // bring it back.
        if (baseKeys.count (key) == 0)
            add (*entry, key);
    }

    return result;
}
