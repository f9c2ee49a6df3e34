#pragma once

// A cue editor area fed by a real cue tree, as in the cue list view, with
// helpers that type and click as the user does.

#include "cues/list/CueFactory.h"
#include "ui/cues/CueBasicsEditor.h"
#include "ui/cues/CueEditorArea.h"
#include "ui/cues/CueEditorBase.h"
#include "CueTreeRig.h"

class CueEditorRig : public CueTreeRig
{
protected:
    void SetUp() override
    {
        CueTreeRig::SetUp();
        tree().addCueSelectionListener (&area);
        area.setSize (600, 400);
    }

    void TearDown() override
    {
        tree().removeCueSelectionListener (&area);
        area.cueSelectionChanged ({});
        CueTreeRig::TearDown();
    }

    /** A cue of the type inside the group. */
    Cue* addCue (int cueTypeId, CueGroup& group)
    {
        auto* cue = CueFactory::createCueOfType (cueTypeId);
        group.insertCue (cue, -1, false);
        return cue;
    }

    /** Selects the cues in the tree and tells its listeners, as a click does. */
    void choose (std::initializer_list<Cue*> cues)
    {
        select (cues);
        tree().notifySelectionListeners();
    }

    juce::StringArray tabNames() const
    {
        return area.getEditor() != nullptr ? area.getEditor()->getTabNames() : juce::StringArray();
    }

    CueBasicsEditor& basics() { return area.getEditor()->getBasicsEditor(); }

    static void click (juce::Button& button)
    {
        button.triggerClick();
        TestHelpers::runMessageLoopFor (20);
    }

    /** Types at the caret as the keyboard does. */
    static void type (juce::TextEditor& field, const juce::String& text)
    {
        field.insertTextAtCaret (text);
        TestHelpers::runMessageLoopFor (20);
    }

    static void pressReturn (juce::TextEditor& field)
    {
        field.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        TestHelpers::runMessageLoopFor (20);
    }

    CueEditorArea area { *dataModule };
};
