/*
 * Checks that the factory makes a cue for exactly the known type ids, and that cues survive a trip
 * through a ValueTree. The first test saves a cue of each type, builds a second one from the type
 * id in the saved tree and compares what both write. The second loads a hand-built tree into a cue
 * of type 22 and follows its contents through saving, copying and one tick.
 */
#include "cues/CueFactory.h"
#include "cues/CueTestSupport.h"
#include "cues/PreservedCue.h"
#include "engine/ids/CueIds.h"
#include "engine/ids/ProjectIds.h"

TEST (CueFactory, MakesEveryTypeInTheTableAndNothingElse)
{
    // The range runs past both ends of the table, so that negative ids, the gap from 1 to 15 and
    // the ids from 34 up are seen to give null.
    for (int id = -3; id <= 40; ++id)
    {
        std::unique_ptr<Cue> cue (CueFactory::createCueOfType (id));
        const bool inTable = id == 0 || (id >= 16 && id <= 33);
        ASSERT_EQ (cue != nullptr, inTable) << id;
        if (cue == nullptr)
            continue;

        EXPECT_EQ (cue->getCueTypeId(), id);
        // A factory object has to agree with the static call; the temporary unique_ptr deletes
        // this extra cue at the end of the statement.
        EXPECT_EQ (std::unique_ptr<Cue> (CueFactory (id).createCue())->getCueTypeId(), id);
        EXPECT_EQ (cue->isGroup(), id == 16);
        // Ids 1 to 15 have left the loop by now, so this says that 0 and 16 are no actions while
        // 17 to 33 are.
        EXPECT_EQ (dynamic_cast<CueAction*> (cue.get()) != nullptr, id >= 17) << id;

        // Made, written, read back into a fresh one of the same id: equal.
        cue->setCueNumber ("4");
        cue->setPreWait (10);
        cue->setPostWait (25);
        cue->getTrigger().setMessage (juce::MidiMessage::controllerEvent (1, 7, 64));
        juce::ValueTree tree (CueIds::VRCue);
        cue->saveToTree (tree);

        // The type is taken from the saved tree rather than from id, so what was written has to be
        // enough to pick the right class.
        std::unique_ptr<Cue> read (CueFactory::createCueOfType (tree[CueIds::CueTypeId]));
        read->loadFromTree (tree, false);
        juce::ValueTree again (CueIds::VRCue);
        read->saveToTree (again);
        EXPECT_TRUE (again.isEquivalentTo (tree)) << id << "\n"
                                                  << tree.toXmlString() << "\n"
                                                  << again.toXmlString();
    }

    std::unique_ptr<Cue> plain (CueFactory::createCueOfType (0));
    EXPECT_EQ (plain->getCueName(), "");
    EXPECT_EQ (plain->getDefaultName(), "");
    std::unique_ptr<Cue> group (CueFactory::createCueOfType (16));
    EXPECT_EQ (group->getCueName(), "Cue");
}

TEST (CueFactory, ACueOfATypeNotBuiltYetKeepsWhatItsTreeHeld)
{
    // A stored tempo change cue: its own keys and a child of its own.
    juce::ValueTree tree (CueIds::VRCue);
    tree.setProperty (CueIds::CueName, "Tempo Change Action", nullptr);
    tree.setProperty (CueIds::CueTypeId, 22, nullptr);
    // Larger than 2147483647, the most a 32-bit int holds, so a uid narrowed between loading and
    // saving would fail the check below.
    tree.setProperty (CueIds::CueUid, (juce::int64) 4000000001LL, nullptr);
    tree.setProperty (CueIds::CueFadeTime, (juce::int64) 2000, nullptr);
    tree.setProperty ("Tempo", 96.5, nullptr);
    tree.setProperty ("TimeSigUpper", 3, nullptr);
    juce::ValueTree filter ("SnapshotFilter");
    filter.appendChild (juce::ValueTree ("Filter").setProperty ("id", 3, nullptr), nullptr);
    tree.appendChild (filter, nullptr);

    std::unique_ptr<Cue> cue (CueFactory::createCueOfType (22));
    cue->loadFromTree (tree, false);
    EXPECT_EQ (cue->getFadeTime(), 2000);

    juce::ValueTree written (CueIds::VRCue);
    cue->saveToTree (written);
    EXPECT_EQ ((double) written["Tempo"], 96.5);
    EXPECT_EQ ((int) written["TimeSigUpper"], 3);
    EXPECT_EQ ((juce::int64) written[CueIds::CueUid], 4000000001LL);
    EXPECT_TRUE (written.getChildWithName ("SnapshotFilter").isEquivalentTo (filter));
    EXPECT_TRUE (written.getChildWithName (CueIds::MidiTrigger).isValid());
    // The two are the kept SnapshotFilter and the MidiTrigger that saving adds, since the loaded
    // tree had none; a child written twice would make three.
    EXPECT_EQ (written.getNumChildren(), 2);

    // Its copy keeps them too, as a new cue.
    std::unique_ptr<Cue> copy (cue->createCopy());
    juce::ValueTree copied (CueIds::VRCue);
    copy->saveToTree (copied);
    EXPECT_EQ (copy->getCueTypeId(), 22);
    EXPECT_EQ ((double) copied["Tempo"], 96.5);
    EXPECT_NE (copy->getCueUid(), cue->getCueUid());

    // Its action does nothing and finishes at once.
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    TestCueHost host;
    cue->start (*dataModule);
    // A single tick must do, although a fade time of 2000 was loaded.
    cue->tick (host, *dataModule);
    EXPECT_TRUE (cue->isActionFinished());
}
