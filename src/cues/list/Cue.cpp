/*
 * Drives one cue from firing to end and keeps its settings in a ValueTree. start clears the run
 * state; each tick then counts the pre-wait, performs the action or, once the action has finished,
 * counts the post-wait and clears running. Saving and copying share one path, since a copy is this
 * cue written to a temporary tree and read by another as a new cue. The waits and the end of a run
 * set the changed flag, which takeNeedsRepaint collects.
 */
#include "cues/list/Cue.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListHost.h"
#include "cues/list/CueListLock.h"
#include "cues/list/CueIds.h"

Cue::Cue (int typeId)
    : cueUid (drawCueUid()),
      cueTypeId (typeId)
{
    // Made here, not in the list above: the weak-reference master, the last
    // member, must exist before the trigger refers to the cue.
    trigger = std::make_unique<CueMidiTrigger> (*this);
    trigger->cueId = (int) cueUid;
}

Cue::~Cue()
{
    masterReference.clear();
}

juce::uint32 Cue::drawCueUid()
{
    const auto now = juce::Time::currentTimeMillis();
    return (juce::uint32) (now + 100000 + juce::Random::getSystemRandom().nextInt (100000));
}

//==============================================================================
bool Cue::takeNeedsRepaint()
{
    // The changed flag is left set here, so it is still reported once the mark has moved to
    // another cue.
    if (nextCueMark.load())
        return true;

    // Read and cleared in one step: with a separate load and store, a change stored by a pass in
    // between would be lost.
    return changed.exchange (false);
}

float Cue::getProgress() const
{
    const auto duration = getDuration();
    const auto elapsed = actionElapsed.load();

    if (duration > 0 && elapsed > 0 && elapsed < duration)
        return (float) elapsed / (float) duration;

    return 0.0f;
}

Cue* Cue::createCopy() const
{
    return createCopyAs<Cue>();
}

void Cue::copySettingsInto (Cue& target) const
{
    juce::ValueTree tree (CueIds::tempTree);
    saveToTree (tree);
    // saveToTree and loadFromTree are virtual, so a derived cue's own settings travel too. The
    // saved CueUid is read first and then replaced by a fresh one.
    target.loadFromTree (tree, true);
}

//==============================================================================
void Cue::saveToTree (juce::ValueTree& tree) const
{
    tree.setProperty (CueIds::CueName, cueName, nullptr);
    tree.setProperty (CueIds::CueNumber, cueNumber, nullptr);
    tree.setProperty (CueIds::CueTypeId, cueTypeId, nullptr);
    tree.setProperty (CueIds::CueUid, (juce::int64) cueUid, nullptr);
    tree.setProperty (CueIds::CuePostWait, postWait.load(), nullptr);
    tree.setProperty (CueIds::CuePreWait, preWait.load(), nullptr);
    tree.setProperty (CueIds::CueFadeTime, fadeTime.load(), nullptr);
    tree.setProperty (CueIds::DefaultName, defaultName, nullptr);

    juce::ValueTree midi (CueIds::MidiTrigger);
    midi.setProperty (CueIds::active, trigger->isActive(), nullptr);
    midi.setProperty (CueIds::cueId, (juce::int64) trigger->cueId, nullptr);
    const auto& message = trigger->getMessage();
    midi.setProperty (CueIds::triggerMessage, juce::MemoryBlock (message.getRawData(), (size_t) message.getRawDataSize()),
                      nullptr);
    tree.appendChild (midi, nullptr);
}

namespace
{
juce::int64 readInt64 (const juce::ValueTree& tree, const juce::Identifier& key, juce::int64 fallback)
{
    const auto* value = tree.getPropertyPointer (key);
    return value != nullptr ? (juce::int64) *value : fallback;
}
} // namespace

void Cue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    // A property missing from the tree leaves the name, number, type and times as they are.
    cueName = tree.getProperty (CueIds::CueName, cueName).toString();
    cueNumber = tree.getProperty (CueIds::CueNumber, cueNumber).toString();
    cueTypeId = tree.getProperty (CueIds::CueTypeId, cueTypeId);
    postWait = readInt64 (tree, CueIds::CuePostWait, postWait);
    preWait = readInt64 (tree, CueIds::CuePreWait, preWait);
    fadeTime = readInt64 (tree, CueIds::CueFadeTime, fadeTime);
    // Stored as a 64-bit integer holding the unsigned value: truncate.
    cueUid = (juce::uint32) readInt64 (tree, CueIds::CueUid, 0);
    defaultName = tree.getProperty (CueIds::DefaultName).toString();

    if (asNewCue)
        cueUid = drawCueUid();

    const auto midi = tree.getChildWithName (CueIds::MidiTrigger);
    if (midi.isValid())
        if (const auto* bytes = midi.getProperty (CueIds::triggerMessage).getBinaryData())
        {
            if (bytes->getSize() >= 2)
                trigger->setMessage (juce::MidiMessage (bytes->getData(), (int) bytes->getSize()));
            else
                trigger->setMessage (CueMidiTrigger::emptyMessage());

            trigger->cueId = (int) readInt64 (midi, CueIds::cueId, 0);
            trigger->setActive ((bool) midi.getProperty (CueIds::active, false));
        }

    // The trigger ends up with the cue's uid whatever its node held: a new cue has just drawn
    // another one, and the tree may have no trigger node.
    trigger->cueId = (int) cueUid;
    trigger->setCue (this);
}

//==============================================================================
void Cue::start (DataModule&)
{
    resetRunState();
    running.store (true);
}

bool Cue::perform (CueListHost&, DataModule&)
{
    changed.store (true);
    return true;
}

void Cue::updateDefaultName()
{
    defaultName = "Generic Cue";
}

// Puts the cue back before its pre-wait, so a second firing runs like the first, prepare included.
// executing is left out: it belongs to tick alone.
void Cue::resetRunState()
{
    preWaitElapsed.store (0);
    postWaitElapsed.store (0);
    actionElapsed.store (0);
    started.store (false);
    running.store (true);
    actionFinished.store (false);
    prepared.store (false);
    changed.store (true);
    stopRequested.store (false);
}

//==============================================================================
void Cue::tick (CueListHost& host, DataModule& dataModule)
{
    // A tick that comes in while this cue's perform is still under way does nothing and counts no
    // time.
    if (executing.load())
        return;

    if (stopRequested.load())
    {
        running.store (false);
        changed.store (true);
    }

    started.store (true);

    // Waits are counted in whole ticks: a pre-wait of 12 ms takes three ticks (5, 10, 15) and the
    // action begins in the fourth.
    if (const auto wait = preWait.load(); wait > 0 && preWaitElapsed.load() < wait)
    {
        preWaitElapsed += tickMs;
        running.store (true);
        changed.store (true);
        return;
    }

    // Reached from the tick after the one in which perform reported finished. A post-wait of 10 ms
    // is counted in two ticks and the third clears running; without one, the first does.
    if (actionFinished.load())
    {
        if (isHoldingPostWait())
        {
            postWaitElapsed += tickMs;
            running.store (true);
        }
        else
        {
            running.store (false);
        }

        changed.store (true);
        return;
    }

    executing.store (true);

    // The exchange lets prepare through once; resetRunState opens it again for the next firing.
    if (! prepared.exchange (true))
        prepare (dataModule);

    actionFinished.store (perform (host, dataModule));
    executing.store (false);
}

//==============================================================================
CueListLock* Cue::findCueListLock()
{
    if (auto* list = getCueList())
        if (auto* host = list->getHost())
            return &host->getCueListLock();

    return nullptr;
}

void Cue::setCueNumber (const juce::String& number)
{
    const CueListLock::ScopedEdit edit (findCueListLock());
    cueNumber = number;
}

juce::String Cue::getDisplayName() const
{
    return cueName.isNotEmpty() ? cueName : defaultName;
}

CueList* Cue::getCueList()
{
    Cue* top = this;
    while (top->parent != nullptr)
        top = top->parent;

    return dynamic_cast<CueList*> (top);
}

//==============================================================================
juce::String formatCueTime (juce::int64 milliseconds)
{
    // Whole milliseconds, so every field is exact; a negative time (which no
    // editor stores) shows as zero.
    const auto ms = juce::jmax ((juce::int64) 0, milliseconds);
    // Hours are not wrapped: 360000000 ms show as 100:00:00:00, while 1999 ms end in 01:99.
    const auto hours = ms / 3600000;
    const auto minutes = (int) ((ms / 60000) % 60);
    const auto seconds = (int) ((ms / 1000) % 60);
    const auto hundredths = (int) ((ms % 1000) / 10);

    auto twoDigits = [] (juce::int64 n) { return (n <= 9 ? "0" : "") + juce::String (n); };
    return twoDigits (hours) + ":" + twoDigits (minutes) + ":" + twoDigits (seconds) + ":" + twoDigits (hundredths);
}
