/*
 * Probes the cue factory with a range of type ids, checks which of them yield a cue and of what
 * kind, then sends each cue through a stored tree and back to show that saving and loading agree.
 */
#include "cues/list/CueFactory.h"
#include "cues/CueTestSupport.h"
#include "cues/list/CueIds.h"
#include "engine/ids/ProjectIds.h"

TEST (CueFactory, MakesEveryTypeInTheTableAndNothingElse)
{
    for (int id = -3; id <= 40; ++id)
    {
        std::unique_ptr<Cue> cue (CueFactory::createCueOfType (id));
        // Ids 1 to 15 are a gap, and -3 to -1 and 34 to 40 probe past both ends; all of these must
        // give null.
        const bool inTable = id == 0 || (id >= 16 && id <= 33);
        ASSERT_EQ (cue != nullptr, inTable) << id;
        if (cue == nullptr)
            continue;

        EXPECT_EQ (cue->getCueTypeId(), id);
        EXPECT_EQ (std::unique_ptr<Cue> (CueFactory (id).createCue())->getCueTypeId(), id);
        EXPECT_EQ (cue->isGroup(), id == 16);
        EXPECT_EQ (dynamic_cast<CueAction*> (cue.get()) != nullptr, id >= 17) << id;

        // Made, written, read back into a fresh one of the same id: equal.
        cue->setCueNumber ("4");
        // The two waits differ, so a mix-up between them on loading would show in the second tree.
        cue->setPreWait (10);
        cue->setPostWait (25);
        cue->getTrigger().setMessage (juce::MidiMessage::controllerEvent (1, 7, 64));
        juce::ValueTree tree (CueIds::VRCue);
        cue->saveToTree (tree);

        // The type comes from the tree, not from id, so a wrongly stored type id fails here too.
        std::unique_ptr<Cue> read (CueFactory::createCueOfType (tree[CueIds::CueTypeId]));
        // With false the cue takes over the stored uid, which the tree comparison relies on.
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
