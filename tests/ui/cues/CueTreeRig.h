#pragma once

// A cue tree bound to a list of the real cue list manager (whose 5 ms tick
// runs), inside a drag-and-drop container as in the cue list view, with
// scripted prompts.  Helpers build cues in code and drop things onto the
// tree through the tree view's own drop logic.

#include "cues/actions/CommentCue.h"
#include "cues/list/CueGroup.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "library/DataModule.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/cues/CueListToolItem.h"
#include "ui/cues/CueListUi.h"
#include "ui/cues/CueListUiItem.h"
#include <gtest/gtest.h>

/** What the cue list view is to a tree: a drag container around it. */
struct CueTreeHolder : juce::Component,
                       juce::DragAndDropContainer
{
    CueTreeHolder()
    {
        addAndMakeVisible (tree);
        setSize (600, 750);
    }

    void resized() override { tree.setBounds (getLocalBounds()); }

    CueListUi tree;
};

class CueTreeRig : public ::testing::Test
{
protected:
    void SetUp() override
    {
        list = manager.addNewCueList();
        holder.tree.setCueList (list);
    }

    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        holder.tree.setCueList (nullptr);
        manager.clear();
    }

    CueListUi& tree() { return holder.tree; }

    /** A group appended to the parent (the list by default). */
    CueGroup* addGroup (const juce::String& number, CueGroup* parent = nullptr)
    {
        auto* group = new CueGroup();
        group->setCueNumber (number);
        (parent != nullptr ? parent : list)->insertCue (group, -1, false);
        return group;
    }

    CommentCue* addComment (CueGroup& parent, const juce::String& text)
    {
        auto* cue = new CommentCue();
        parent.insertCue (cue, -1, false);
        cue->setComment (text);
        return cue;
    }

    /** Pumps the message loop until the tree shows a row for every cue of
        the list (groups open). */
    void settle (CueListUi* view = nullptr)
    {
        auto& t = view != nullptr ? *view : tree();
        juce::String missing;
        const auto allShown = [&t, &missing] {
            auto* list = t.getCueList();
            if (list == nullptr)
                return true;
            bool shown = true;
            std::function<void (CueGroup&)> walk = [&] (CueGroup& g) {
                for (int i = 0; i < g.getNumChildren(); ++i)
                {
                    auto* item = t.findItemFor (g.getChild (i));
                    const auto inView = item != nullptr
                                        && t.getViewport()->getViewArea().intersects (item->getItemPosition (false));
                    const bool ok = item != nullptr && (! inView || t.getItemComponent (item) != nullptr);
                    if (! ok && shown)
                        missing = g.getChild (i)->getDisplayName() + (item == nullptr ? " has no row" : " has no component")
                                  + " in " + g.getDisplayName();
                    shown = shown && ok;
                    if (auto* inner = dynamic_cast<CueGroup*> (g.getChild (i)))
                        if (item != nullptr && item->isOpen())
                            walk (*inner);
                }
            };
            walk (*list);
            return shown;
        };
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil (allShown, 5000)) << missing;
    }

    /** A point in the row of the cue: near its top edge, or in its middle. */
    juce::Point<int> rowTop (Cue* cue, CueListUi* view = nullptr)
    {
        auto& t = view != nullptr ? *view : tree();
        auto* item = t.findItemFor (cue);
        return item == nullptr ? juce::Point<int>() : item->getItemPosition (true).getTopLeft().translated (40, 2);
    }

    juce::Point<int> rowMiddle (Cue* cue, CueListUi* view = nullptr)
    {
        auto& t = view != nullptr ? *view : tree();
        auto* item = t.findItemFor (cue);
        return item == nullptr ? juce::Point<int>() : item->getItemPosition (true).getCentre();
    }

    void dropTool (int cueTypeId, juce::Point<int> at)
    {
        CueListToolItem tool (cueTypeId, "tool", "tool");
        tree().itemDropped ({ CueListToolItem::dragDescription, &tool, at });
    }

    void select (std::initializer_list<Cue*> cues, CueListUi* view = nullptr)
    {
        auto& t = view != nullptr ? *view : tree();
        t.clearSelectedItems();
        for (auto* cue : cues)
            if (auto* item = t.findItemFor (cue))
                item->setSelected (true, false);
    }

    TemporaryAppDataFolder appData;
    ScriptedPrompts prompts;
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore();
    CueListManager& manager = dataModule->getCueListManager();
    CueList* list = nullptr;
    CueTreeHolder holder;
};
