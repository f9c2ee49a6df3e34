// Project files that cannot be loaded whole: hostile streams, a wrong root,
// a missing file, and hundreds of mutated copies of a real project (cut
// short, bytes flipped, counts and lengths changed).  A refused file must
// leave the open rig exactly as it was; an accepted one must load without a
// crash; nothing is loaded in part.
#include "library/project/ProjectTestRig.h"
#include "base/PromptService.h"
#include "support/HostileValueTrees.h"
#include <gtest/gtest.h>
#include <random>

namespace
{
/** Answers every question as cancelled (plug-ins a mutated file names
    wrongly, devices it names wrongly) and records the titles. */
struct CancellingPrompts : PromptService
{
    CancellingPrompts() { PromptService::install (this); }
    ~CancellingPrompts() override { PromptService::install (nullptr); }

    int showAlert (const Alert& alert) override
    {
        titles.add (alert.title);
        return 0;
    }
    bool askForName (const juce::String&, const juce::String&, juce::String&) override { return false; }
    std::optional<juce::File> chooseFileToOpen (const juce::String&, const juce::File&, const juce::String&) override { return {}; }
    std::optional<juce::File> chooseFileToSave (const juce::String&, const juce::File&, const juce::String&) override { return {}; }
    std::optional<juce::Array<juce::File>> chooseFolders (const juce::String&, const juce::Array<juce::File>&) override { return {}; }
    int showMenu (const juce::PopupMenu&) override { return 0; }
    int showDialog (const juce::String&, juce::Component&) override { return 0; }

    juce::StringArray titles;
};

/** Where the counts and lengths of a binary value-tree stream are: every
    property count, child count and value length, with its encoded size. */
struct CountFinder
{
    struct Count
    {
        size_t offset, size;
        int value;
    };

    explicit CountFinder (const juce::MemoryBlock& block)
        : data (static_cast<const juce::uint8*> (block.getData())), size (block.getSize())
    {
        tree();
    }

    std::vector<Count> counts;

private:
    void name()
    {
        while (at < size && data[at] != 0)
            ++at;
        ++at;
    }

    int count()
    {
        const size_t start = at;
        const int n = data[at] & 0x7f;
        int value = 0;
        for (int i = 0; i < n; ++i)
            value |= (int) data[at + 1 + (size_t) i] << (8 * i);
        at += 1 + (size_t) n;
        if ((data[start] & 0x80) != 0)
            value = -value;
        counts.push_back ({ start, at - start, value });
        return value;
    }

    void tree()
    {
        name();
        const int properties = count();
        for (int i = 0; i < properties; ++i)
        {
            name();
            at += (size_t) count();
        }
        const int children = count();
        for (int i = 0; i < children; ++i)
            tree();
    }

    const juce::uint8* data;
    size_t size, at = 0;
};

juce::MemoryBlock withCount (const juce::MemoryBlock& original, const CountFinder::Count& where, int value)
{
    juce::MemoryOutputStream out;
    out.write (original.getData(), where.offset);
    out.writeCompressedInt (value);
    out.write (static_cast<const char*> (original.getData()) + where.offset + where.size,
               original.getSize() - where.offset - where.size);
    return out.getMemoryBlock();
}

class VrProjectFuzzTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        rig = std::make_unique<ProjectTestRig>();
        ASSERT_NE (rig->gainType(), nullptr) << "the gain test plug-in is not built";

        // A real project: a stand-alone gain, a chain with one, a snapshot
        // with a trigger and a cue list.
        auto* solo = rig->addGain();
        ASSERT_NE (solo, nullptr);
        ProjectTestRig::setGain (solo, 0.3f);
        rig->connect (Router::hardwareInputNodeId, 0, ProjectTestRig::idOf (solo), 0);
        rig->connect (ProjectTestRig::idOf (solo), 0, Router::hardwareOutputNodeId, 0);
        auto* chain = rig->core->getChainManager().createChain ("Chain", {}, false, {}, false);
        ASSERT_NE (rig->addGain (chain), nullptr);
        auto& list = *rig->snapshots;
        list.setMidiTrigger (juce::MidiMessage::controllerEvent (1, 7, 64), list.addNewSnapshot ("A"));
        rig->dataModule->getCueListManager().addNewCueList();

        good = rig->appData.getHome().getChildFile ("Good.rack2");
        ASSERT_TRUE (rig->project->doSaveProject (good, false, false).wasOk());
        ASSERT_TRUE (good.loadFileAsData (goodBytes));
        ASSERT_TRUE (rig->project->closeProject (false, good, false));
        goodRig = rig->rigTree();
    }

    void TearDown() override { rig.reset(); }

    /** Offers the bytes as a project.  A refusal must name the file, leave
        the rig as it was and keep the current file; returns whether the file
        was accepted, after which the real project is opened again. */
    bool tryToLoad (const juce::MemoryBlock& bytes, const juce::String& label)
    {
        const auto file = rig->appData.getHome().getChildFile ("Mutated.rack2");
        EXPECT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        const auto alerts = prompts.titles.size();

        if (rig->project->closeProject (false, file, false))
        {
            ++accepted;
            EXPECT_TRUE (rig->project->closeProject (false, good, false));
            goodRig = rig->rigTree();
            return true;
        }

        ++refused;
        EXPECT_EQ (prompts.titles.size(), alerts + 1) << label;
        EXPECT_EQ (prompts.titles[alerts], "Can't load project") << label;
        EXPECT_EQ (ProjectTestRig::firstDifference (goodRig, rig->rigTree()), juce::String()) << label;
        EXPECT_EQ (rig->project->getCurrentFile(), good) << label;
        EXPECT_FALSE (rig->project->getAutoSave().isPaused()) << label;
        return false;
    }

    size_t pick (size_t limit) { return std::uniform_int_distribution<size_t> (0, limit - 1) (random); }

    void report() const { std::cout << "[          ] " << refused << " refused, " << accepted << " loaded\n"; }

    CancellingPrompts prompts;
    std::unique_ptr<ProjectTestRig> rig;
    juce::File good;
    juce::MemoryBlock goodBytes;
    juce::ValueTree goodRig; // the rig with the real project open
    std::mt19937 random { 20261214 };
    int refused = 0, accepted = 0;
};
} // namespace

TEST_F (VrProjectFuzzTest, HostileStreamsAWrongRootAndAMissingFileAreRefused)
{
    auto cases = HostileValueTrees::all (ProjectIds::VelarionProjectFile.toString());
    cases.push_back ({ "a tree that is not a project",
                       HostileValueTrees::StreamWriter().emptyTree ("VelarionChain").block() });
    cases.push_back ({ "empty file", {} });
    cases.push_back ({ "text", juce::MemoryBlock ("<VelarionProjectFile/>", 22) });

    for (const auto& c : cases)
        EXPECT_FALSE (tryToLoad (c.bytes, c.label)) << c.label;

    // A file that is not there.
    const auto alerts = prompts.titles.size();
    EXPECT_FALSE (rig->project->closeProject (false, rig->appData.getHome().getChildFile ("Gone.rack2"), false));
    EXPECT_EQ (prompts.titles.size(), alerts + 1);
    EXPECT_EQ (rig->numLoadedPlugins(), 2);
}

// Hundreds of mutated copies of the real project, in three groups.

TEST_F (VrProjectFuzzTest, CopiesCutShortAnywhereAreRefused)
{
    for (int i = 0; i < 120; ++i)
    {
        juce::MemoryBlock cut (goodBytes.getData(), pick (goodBytes.getSize()));
        EXPECT_FALSE (tryToLoad (cut, "cut at " + juce::String ((int) cut.getSize())));
    }
    report();
}

TEST_F (VrProjectFuzzTest, CopiesWithCountsAndLengthsThatLieAreRefusedWholeOrLoad)
{
    const CountFinder finder (goodBytes);
    ASSERT_GT (finder.counts.size(), 50u);

    for (int i = 0; i < 120; ++i)
    {
        const auto& where = finder.counts[pick (finder.counts.size())];
        const int lies[] = { 0x7fffffff, where.value + 1, where.value - 1, -1, where.value * 1000 + 7 };
        const int lie = lies[pick (std::size (lies))];
        if (lie != where.value)
            tryToLoad (withCount (goodBytes, where, lie),
                       "count at " + juce::String ((int) where.offset) + " = " + juce::String (lie));
    }
    report();
    EXPECT_GT (refused, 60);
}

TEST_F (VrProjectFuzzTest, CopiesWithFlippedBytesAreRefusedWholeOrLoad)
{
    for (int i = 0; i < 100; ++i)
    {
        auto flipped = goodBytes;
        auto* bytes = static_cast<juce::uint8*> (flipped.getData());
        juce::String label ("flipped");
        for (int n = 1 + (int) pick (4); --n >= 0;)
        {
            const auto at = pick (flipped.getSize());
            bytes[at] ^= (juce::uint8) (1 + pick (255));
            label << " " << (int) at;
        }
        tryToLoad (flipped, label);
    }
    report();
}
