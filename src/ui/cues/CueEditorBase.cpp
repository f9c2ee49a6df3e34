/*
 * Assembles the tab strip of a cue editor from the cue's numeric type id. One switch turns the id
 * into tab names, a second turns the id and the tab's position into a page component, and the
 * constructor walks the names and asks for a page per name. The two switches must therefore agree
 * on ids and page order. The common "Cue" page is appended last and has a different owner from the
 * type pages, which is why teardown is spelled out step by step.
 */
#include "ui/cues/CueEditorBase.h"

#include "ui/cues/AudioCueLevelsEditor.h"
#include "ui/cues/AudioCueSourceEditor.h"
#include "ui/cues/AudioRouteEditor.h"
#include "ui/cues/CommentCueEditor.h"
#include "ui/cues/ControllerMapCueEditor.h"
#include "ui/cues/CueBasicsEditor.h"
#include "ui/cues/CueControlCueEditor.h"
#include "ui/cues/GainCueEditor.h"
#include "ui/cues/GlobalsnapshotCueEditor.h"
#include "ui/cues/MidiMuteCueEditor.h"
#include "ui/cues/MidiRouteEditor.h"
#include "ui/cues/MidiRouteKeyFilter.h"
#include "ui/cues/MidiSendCueEditor.h"
#include "ui/cues/PluginSnapshotCueContent.h"
#include "ui/cues/PluginSnapshotFilterEditor.h"
#include "ui/cues/StateChangeEditor.h"
#include "ui/cues/StopAudioCueEditor.h"
#include "ui/cues/TempoCueContent.h"
#include "ui/cues/ViewSetCueEditor.h"
#include "ui/cues/WorkspaceCueEditor.h"
#include "look/ColourPalette.h"

// A name's position in the returned array becomes the pageIndex passed to createTypePage, so
// reordering names here means reordering pages there. An id outside 17 to 33 gives an empty array,
// and the editor then shows the "Cue" tab alone.
juce::StringArray CueEditorBase::getTypeTabNames (int cueTypeId)
{
    switch (cueTypeId)
    {
        case 17: return { "Plugin Snapshot Settings", "Snapshot Filter" };
        case 18: return { "Global Snapshot" };
        case 19: return { "Change Routing" };
        case 20: return { "Change Gain" };
        case 21: return { "Processing States" };
        case 22: return { "Tempo Settings" };
        case 23: return { "Send Midi Message" };
        case 24: return { "Midi Routing", "Key Zones & Filter" };
        case 25: return { "Midi Mute" };
        case 26: return { "Control Cues" };
        case 27: return { "Comment" };
        case 28: return { "Change Workspace" };
        case 29: return { "Recall View Set" };
        case 30: return { "Controller Map" };
        case 31: return { "Source", "Levels" };
        case 32: return { "Stop Audio Cue" };
        case 33: return { "Levels" };
        default: return {};
    }
}

// Types 17, 24 and 31 have two pages, and there index 0 picks the first and any other index the
// second. The remaining cases ignore the index.
std::unique_ptr<juce::Component> CueEditorBase::createTypePage (Cue& cue, int pageIndex, const juce::String& pageName,
                                                                DataModule& dataModule)
{
    juce::ignoreUnused (pageIndex, dataModule);
    // One case per cue type whose pages have editors.
    switch (cue.getCueTypeId())
    {
        case 17:
            if (pageIndex == 0)
                return std::make_unique<PluginSnapshotCueContent> (cue, dataModule);
            return std::make_unique<PluginSnapshotFilterEditor> (cue, dataModule);
        case 18: return std::make_unique<GlobalsnapshotCueEditor> (cue, dataModule);
        case 19: return std::make_unique<AudioRouteEditor> (cue, dataModule);
        case 20: return std::make_unique<GainCueEditor> (cue, dataModule);
        case 21: return std::make_unique<StateChangeEditor> (cue, dataModule);
        case 22: return std::make_unique<TempoCueContent> (cue, dataModule);
        case 23: return std::make_unique<MidiSendCueEditor> (cue, dataModule);
        case 24:
            if (pageIndex == 0)
                return std::make_unique<MidiRouteEditor> (cue, dataModule);
            return std::make_unique<MidiRouteKeyFilter> (cue, dataModule);
        case 25: return std::make_unique<MidiMuteCueEditor> (cue, dataModule);
        case 26: return std::make_unique<CueControlCueEditor> (cue, dataModule);
        case 27: return std::make_unique<CommentCueEditor> (cue, dataModule);
        case 28: return std::make_unique<WorkspaceCueEditor> (cue, dataModule);
        case 29: return std::make_unique<ViewSetCueEditor> (cue, dataModule);
        case 30: return std::make_unique<ControllerMapCueEditor> (cue, dataModule);
        case 31:
            if (pageIndex == 0)
                return std::make_unique<AudioCueSourceEditor> (cue, dataModule);
            return std::make_unique<AudioCueLevelsEditor> (cue, dataModule, false);
        case 32: return std::make_unique<StopAudioCueEditor> (cue, dataModule);
        // Types 31 and 33 share this editor class and differ in the last argument: false for the
        // second page of 31, true for 33.
        case 33: return std::make_unique<AudioCueLevelsEditor> (cue, dataModule, true);
        default: break;
    }
    // Returning a plain component instead of null gives addTab something to show for an id without
    // a case above.
    return std::make_unique<juce::Component> (pageName);
}

CueEditorBase::CueEditorBase (Cue& c, DataModule& dataModule)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), cue (&c)
{
    const auto background = juce::Colour (colourPanelBackground);

    const auto names = getTypeTabNames (cue->getCueTypeId());
    // For type 31 this adds "Source" at index 0 and "Levels" at index 1, so "Cue" lands at index
    // 2. The final true hands the released page to the tab component, which deletes it.
    for (int i = 0; i < names.size(); ++i)
        addTab (names[i], background, createTypePage (c, i, names[i], dataModule).release(), true);

    // The final false leaves deletion to basicsEditor; with true the page would be deleted twice.
    basicsEditor = std::make_unique<CueBasicsEditor> (c, dataModule);
    addTab ("Cue", background, basicsEditor.get(), false);
}

// The basics editor has a parent just while its tab is the open one, hence the null check before
// it is detached.
CueEditorBase::~CueEditorBase()
{
    // The tab component still points at the basics editor: take it out first.
    if (auto* editor = basicsEditor.get())
        if (auto* parent = editor->getParentComponent())
            parent->removeChildComponent (editor);
    basicsEditor.reset();
    clearTabs();
}
