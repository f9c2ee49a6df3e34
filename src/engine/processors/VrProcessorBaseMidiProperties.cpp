#include "engine/processors/VrProcessorBaseMidiProperties.h"
#include "engine/ids/ProjectIds.h"
#include <algorithm>

namespace
{
// A MidiBuffer keeps each event as its sample position (4 bytes), its size
// (2 bytes) and its data.
constexpr size_t bytesPerShortEvent = sizeof (juce::int32) + sizeof (juce::uint16) + 3;

// Room the working buffers start with: a busy block of a few thousand
// short events, and a note off for every note on every channel.
constexpr size_t defaultBlockBytes = 2048 * bytesPerShortEvent;
constexpr size_t allNotesBytes = 16 * 128 * bytesPerShortEvent;

constexpr int allChannels = 99;

bool isChannelMessage (int status) noexcept { return status >= 0x80 && status < 0xf0; }

bool isNoteMessage (const juce::uint8* data, int numBytes) noexcept
{
    return numBytes >= 3 && (data[0] & 0xe0) == 0x80; // 0x80..0x9F
}

// A note off, or a note on with velocity 0.
bool isNoteRelease (const juce::uint8* data, int numBytes) noexcept
{
    return isNoteMessage (data, numBytes) && ((data[0] & 0xf0) == 0x80 || data[2] == 0);
}

// What a MIDI-muted processor still lets through: every release of a note
// and of the sustain and sostenuto pedals.
bool passesMidiMute (const juce::uint8* data, int numBytes) noexcept
{
    if (numBytes < 3)
        return false;

    const int kind = data[0] & 0xf0;

    if (kind == 0x80)
        return true;
    if (kind == 0x90)
        return data[2] == 0;
    if (kind == 0xb0)
        return (data[1] == 64 || data[1] == 66) && data[2] <= 63;

    return false;
}

int clampNote (int note) noexcept { return juce::jlimit (0, 127, note); }

juce::Identifier channelKey (int position)
{
    return juce::Identifier ("index" + juce::String (position));
}
} // namespace

//==============================================================================
VrProcessorBase::MidiProperties::MidiProperties()
{
    work.ensureSize (defaultBlockBytes);
    thruCopy.ensureSize (defaultBlockBytes);
    keyEvents.ensureSize (defaultBlockBytes);
    releasedNotes.ensureSize (allNotesBytes);
    flushOut.ensureSize (allNotesBytes);
    forgetSentNotes();
    publishRules();
}

void VrProcessorBase::MidiProperties::forgetSentNotes() noexcept
{
    for (auto& channel : sentAs)
        std::fill (std::begin (channel), std::end (channel), notSent);
}

VrProcessorBase::MidiProperties::~MidiProperties()
{
    // Nothing processes this processor any more.
    delete currentRules.exchange (nullptr);
}

void VrProcessorBase::MidiProperties::prepareToPlay (int maximumExpectedSamplesPerBlock)
{
    const auto bytes = juce::jmax (defaultBlockBytes, (size_t) juce::jmax (0, maximumExpectedSamplesPerBlock) * bytesPerShortEvent);
    work.ensureSize (bytes);
    thruCopy.ensureSize (bytes);
    keyEvents.ensureSize (bytes);
}

//==============================================================================
// Hand-over of the channel list and the filter entries.  The audio thread
// announces which set it reads (rulesInUse) and checks that it is still the
// current one; the message thread frees a replaced set only when the audio
// thread is not announcing a replaced set.

const VrProcessorBase::MidiProperties::Rules* VrProcessorBase::MidiProperties::acquireRules() noexcept
{
    auto* rules = currentRules.load();

    for (;;)
    {
        rulesInUse.store (rules);
        auto* again = currentRules.load();

        if (again == rules)
            return rules;

        rules = again;
    }
}

void VrProcessorBase::MidiProperties::releaseRules() noexcept
{
    rulesInUse.store (nullptr);
}

void VrProcessorBase::MidiProperties::publishRules (std::vector<std::unique_ptr<MidiFilterEntry>> removedEntries)
{
    auto rules = std::make_unique<Rules>();

    for (auto channel : midiChannels)
        rules->channelMask |= 1u << (channel - 1);

    for (auto* entry : filter.getEntries())
        rules->entries.push_back (entry);

    if (auto* old = currentRules.exchange (rules.release()))
    {
        // Entries taken out of the list live as long as the last set that
        // may point at them.
        for (auto& entry : removedEntries)
            old->retiredEntries.push_back (std::move (entry));

        retiredRules.emplace_back (old);
    }

    freeRetiredRules();
}

void VrProcessorBase::MidiProperties::freeRetiredRules()
{
    // A block reading a replaced set may also point at entries that a later
    // set retired: keep everything until no replaced set is in use.
    const auto* inUse = rulesInUse.load();

    for (auto& retired : retiredRules)
        if (retired.get() == inUse)
            return;

    retiredRules.clear();
}

//==============================================================================
void VrProcessorBase::MidiProperties::processMidiBuffer (juce::MidiBuffer& buffer) noexcept
{
    // 1. Learn: the block as it arrived.
    learnSender.processMidiBuffer (buffer);

    if (buffer.isEmpty() && releasedNotes.isEmpty())
        return;

    const auto& rules = *acquireRules();

    const bool muted = midiMute.load();
    const bool filtering = filter.filterEnabled.load() && ! rules.entries.empty();
    const bool zoneOn = keyZone.keyZoneEnabled.load();
    const int lower = clampNote (keyZone.lowerNote.load());
    const int upper = clampNote (keyZone.upperNote.load());
    const bool modifiersOn = modifiers.modifiersEnabled.load();
    // Transposes wrap modulo 128; masking first keeps the sum in range.
    const int shift = modifiersOn ? (modifiers.transpose.load() & 127) : 0;
    const int newChannel = modifiersOn ? juce::jlimit (0, 16, modifiers.channelChange.load()) : 0;

    const int firstTime = buffer.isEmpty() ? 0 : buffer.getFirstEventTime();

    work.clear();
    keyEvents.clear();

    // Note offs of released notes go first, past every rule, so nothing can
    // hold them back and a note played in this block survives them.
    for (const auto event : releasedNotes)
        work.addEvent (event.data, event.numBytes, firstTime);

    releasedNotes.clear();

    for (const auto event : buffer)
    {
        const auto* data = event.data;
        const int numBytes = event.numBytes;

        if (numBytes <= 0)
            continue;

        const int status = data[0];
        const bool isNote = isNoteMessage (data, numBytes);

        // The release of a note that went out goes where the note went,
        // past every rule: a rule changed while the note sounded must not
        // leave it hanging.
        if (isNote && isNoteRelease (data, numBytes))
        {
            auto& sent = sentAs[status & 0x0f][data[1] & 0x7f];

            if (sent != notSent)
            {
                const juce::uint8 release[3] = { (juce::uint8) ((status & 0xf0) | (sent >> 7)),
                                                 (juce::uint8) (sent & 127), data[2] };
                sent = notSent;
                work.addEvent (release, 3, event.samplePosition);
                keyEvents.addEvent (release, 3, event.samplePosition);
                continue;
            }
        }

        // 2. Channels: only channel messages on a listed channel.
        if (rules.channelMask != 0
            && (! isChannelMessage (status) || (rules.channelMask & (1u << (status & 0x0f))) == 0))
            continue;

        // 3. MIDI mute: only releases pass.
        if (muted && ! passesMidiMute (data, numBytes))
            continue;

        // 4. Filter: the first matching entry removes the message.
        if (filtering)
        {
            bool matched = false;
            for (auto* entry : rules.entries)
                if (entry->matches (data, numBytes))
                {
                    matched = true;
                    break;
                }

            if (matched)
                continue;
        }

        // 5. Key zone: a note outside the zone passes only when the note it
        // becomes after the transpose is held, so that a note that sounded
        // before the zone changed still gets its note off.
        if (zoneOn && isNote)
        {
            const int note = data[1] & 0x7f;

            if ((note < lower || note > upper)
                && ! keyState.isNoteOnForChannels (0xffff, (note + shift) & 127))
                continue;
        }

        // 6. Transpose and channel change (channel messages are at most
        // three bytes long).
        const juce::uint8* out = data;
        juce::uint8 changed[3] = {};

        if ((shift != 0 && isNote) || (newChannel != 0 && isChannelMessage (status)))
        {
            for (int i = 0; i < juce::jmin (numBytes, 3); ++i)
                changed[i] = data[i];

            if (isNote)
                changed[1] = (juce::uint8) (((changed[1] & 0x7f) + shift) & 127);

            if (newChannel != 0)
                changed[0] = (juce::uint8) ((status & 0xf0) | (newChannel - 1));

            out = changed;
        }

        const int outBytes = out == data ? numBytes : juce::jmin (numBytes, 3);

        // A note on remembers where it went.  A second note on of a note
        // still held that now goes elsewhere first releases the first one.
        if (isNote && ! isNoteRelease (data, numBytes))
        {
            auto& sent = sentAs[status & 0x0f][data[1] & 0x7f];
            const auto now = (juce::uint16) (((out[0] & 0x0f) << 7) | (out[1] & 0x7f));

            if (sent != notSent && sent != now)
            {
                const juce::uint8 release[3] = { (juce::uint8) (0x80 | (sent >> 7)), (juce::uint8) (sent & 127), 0 };
                work.addEvent (release, 3, event.samplePosition);
                keyEvents.addEvent (release, 3, event.samplePosition);
            }

            sent = now;
        }

        work.addEvent (out, outBytes, event.samplePosition);

        // What the held-note memory follows: notes, and control change 123
        // (all notes off), which releases the notes of its channel.
        if (isNote || (outBytes >= 3 && (out[0] & 0xf0) == 0xb0 && out[1] == 123))
            keyEvents.addEvent (out, 3, event.samplePosition);
    }

    releaseRules();

    // 7. Held notes follow the block as it leaves the rules.  Only short
    // note and all-notes-off events reach the key state, so it copies
    // nothing that would need memory.
    if (! keyEvents.isEmpty())
        keyState.processNextMidiBuffer (keyEvents, 0, 1, false);

    buffer.clear();
    buffer.addEvents (work, 0, -1, 0);
}

void VrProcessorBase::MidiProperties::releaseAllHeldNotes() noexcept
{
    keyEvents.clear();

    for (int channel = 1; channel <= 16; ++channel)
        for (int note = 0; note < 128; ++note)
            if (keyState.isNoteOn (channel, note))
            {
                const juce::uint8 noteOff[3] = { (juce::uint8) (0x80 | (channel - 1)), (juce::uint8) note, 0 };
                keyEvents.addEvent (noteOff, 3, 0);
                releasedNotes.addEvent (noteOff, 3, 0);
            }

    keyState.processNextMidiBuffer (keyEvents, 0, 1, false);
    keyEvents.clear();
    forgetSentNotes();
}

void VrProcessorBase::MidiProperties::processIncomingEvents (juce::MidiBuffer& buffer) noexcept
{
    // Thru switched off: the notes that thru sent on are still sounding
    // downstream.  They are released now, and their note offs are both the
    // whole outgoing MIDI of this block and the front of what the processor
    // itself receives.  A release asked for meanwhile is served with them.
    flushThisBlock = thruReleased.exchange (false);
    const bool releaseAll = allNotesOffPending.exchange (false);

    if (flushThisBlock || releaseAll)
        releaseAllHeldNotes();

    if (flushThisBlock)
    {
        flushOut.clear();
        flushOut.addEvents (releasedNotes, 0, -1, 0);
    }

    processMidiBuffer (buffer);

    if (midiThru.load() && ! flushThisBlock)
    {
        thruCopy.clear();
        thruCopy.addEvents (buffer, 0, -1, 0);
    }
}

void VrProcessorBase::MidiProperties::finishOutgoingEvents (juce::MidiBuffer& buffer) noexcept
{
    if (flushThisBlock)
    {
        buffer.clear();
        buffer.addEvents (flushOut, 0, -1, 0);
        flushThisBlock = false;
    }
    else if (midiThru.load())
    {
        buffer.clear();
        buffer.addEvents (thruCopy, 0, -1, 0);
    }

    if (! thruCopy.isEmpty())
        thruCopy.clear();
}

//==============================================================================
void VrProcessorBase::MidiProperties::setChannel (int channel, bool exclusive, bool notify)
{
    if (channel == allChannels)
    {
        midiChannels.clearQuick();
    }
    else
    {
        if (channel < 1 || channel > 16)
            return;

        if (exclusive)
            midiChannels.clearQuick();

        midiChannels.addIfNotAlreadyThere (channel);
    }

    publishRules();

    if (notify)
        sendChangeMessage();
}

juce::String VrProcessorBase::MidiProperties::getChannelsText() const
{
    if (midiChannels.isEmpty())
        return "All";

    if (midiChannels.size() == 1)
        return juce::String (midiChannels.getFirst());

    if (midiChannels.size() > 4)
        return "Multiple";

    juce::String text;
    for (auto channel : midiChannels)
        text << channel << ' ';

    return text;
}

void VrProcessorBase::MidiProperties::copyFrom (const MidiProperties& other, bool notify)
{
    if (&other == this)
        return;

    midiChannels = other.midiChannels;
    midiMute.store (other.midiMute.load());
    midiThru.store (other.midiThru.load());

    modifiers.modifiersEnabled.store (other.modifiers.modifiersEnabled.load());
    modifiers.transpose.store (other.modifiers.transpose.load());
    modifiers.channelChange.store (other.modifiers.channelChange.load());

    filter.filterEnabled.store (other.filter.filterEnabled.load());
    filter.setEntries (other.filter.getEntries()); // publishes the channels too

    keyZone.keyZoneEnabled.store (other.keyZone.keyZoneEnabled.load());
    keyZone.lowerNote.store (other.keyZone.lowerNote.load());
    keyZone.upperNote.store (other.keyZone.upperNote.load());

    if (notify)
        sendChangeMessage();
}

void VrProcessorBase::MidiProperties::writeToValueTree (juce::ValueTree& tree) const
{
    if (! tree.isValid())
        return;

    tree.setProperty (ProjectIds::midiMute, midiMute.load(), nullptr);
    tree.setProperty (ProjectIds::midiThru, midiThru.load(), nullptr);

    juce::ValueTree channels (ProjectIds::midiChannels);
    for (int i = 0; i < midiChannels.size(); ++i)
        channels.setProperty (channelKey (i), midiChannels.getUnchecked (i), nullptr);
    tree.appendChild (channels, nullptr);

    juce::ValueTree mods (ProjectIds::modifiers);
    mods.setProperty (ProjectIds::modifiersEnabled, modifiers.modifiersEnabled.load(), nullptr);
    mods.setProperty (ProjectIds::transpose, modifiers.transpose.load(), nullptr);
    mods.setProperty (ProjectIds::channelChange, modifiers.channelChange.load(), nullptr);
    tree.appendChild (mods, nullptr);

    juce::ValueTree zone (ProjectIds::keyzone);
    zone.setProperty (ProjectIds::keyZoneEnabled, keyZone.keyZoneEnabled.load(), nullptr);
    zone.setProperty (ProjectIds::upperNote, keyZone.upperNote.load(), nullptr);
    zone.setProperty (ProjectIds::lowerNote, keyZone.lowerNote.load(), nullptr);
    tree.appendChild (zone, nullptr);

    juce::ValueTree filterTree (ProjectIds::filter);
    filterTree.setProperty (ProjectIds::filterEnabled, filter.filterEnabled.load(), nullptr);
    for (auto* entry : filter.getEntries())
    {
        juce::ValueTree entryTree (ProjectIds::filterEntry);
        entryTree.setProperty (ProjectIds::messageType, entry->messageType.load(), nullptr);
        entryTree.setProperty (ProjectIds::filterMode, entry->filterMode.load(), nullptr);
        entryTree.setProperty (ProjectIds::rangeStart, entry->rangeStart.load(), nullptr);
        entryTree.setProperty (ProjectIds::rangeEnd, entry->rangeEnd.load(), nullptr);
        entryTree.setProperty (ProjectIds::msgNumber, entry->msgNumber.load(), nullptr);
        filterTree.appendChild (entryTree, nullptr);
    }
    tree.appendChild (filterTree, nullptr);
}

void VrProcessorBase::MidiProperties::readFromValueTree (const juce::ValueTree& tree)
{
    midiMute.store ((bool) tree.getProperty (ProjectIds::midiMute, false));
    midiThru.store ((bool) tree.getProperty (ProjectIds::midiThru, false));

    const auto channels = tree.getChildWithName (ProjectIds::midiChannels);
    if (channels.isValid())
    {
        midiChannels.clearQuick();

        for (int i = 0; i < channels.getNumProperties(); ++i)
        {
            const auto* value = channels.getPropertyPointer (channelKey (i));

            // A missing key is no channel; a number outside 1..16 is taken
            // as the nearest channel.
            if (value != nullptr && ! value->isVoid())
                midiChannels.addIfNotAlreadyThere (juce::jlimit (1, 16, (int) *value));
        }
    }

    const auto mods = tree.getChildWithName (ProjectIds::modifiers);
    if (mods.isValid())
    {
        modifiers.modifiersEnabled.store ((bool) mods.getProperty (ProjectIds::modifiersEnabled, false));
        modifiers.transpose.store ((int) mods.getProperty (ProjectIds::transpose, 0));
        modifiers.channelChange.store (juce::jlimit (0, 16, (int) mods.getProperty (ProjectIds::channelChange, 0)));
    }

    const auto zone = tree.getChildWithName (ProjectIds::keyzone);
    if (zone.isValid())
    {
        keyZone.keyZoneEnabled.store ((bool) zone.getProperty (ProjectIds::keyZoneEnabled, false));
        keyZone.setLowerNote ((int) zone.getProperty (ProjectIds::lowerNote, 0));
        keyZone.setUpperNote ((int) zone.getProperty (ProjectIds::upperNote, 0));
    }

    const auto filterTree = tree.getChildWithName (ProjectIds::filter);
    if (filterTree.isValid())
    {
        filter.filterEnabled.store ((bool) filterTree.getProperty (ProjectIds::filterEnabled, false));

        juce::OwnedArray<MidiFilterEntry> entries;
        for (const auto& child : filterTree)
            if (child.hasType (ProjectIds::filterEntry))
                entries.add (new MidiFilterEntry ((int) child.getProperty (ProjectIds::messageType, 0),
                                                  (int) child.getProperty (ProjectIds::filterMode, 0),
                                                  (int) child.getProperty (ProjectIds::rangeStart, 0),
                                                  (int) child.getProperty (ProjectIds::rangeEnd, 0),
                                                  (int) child.getProperty (ProjectIds::msgNumber, 0)));

        filter.setEntries (entries);
    }
    else
    {
        publishRules();
    }
}
