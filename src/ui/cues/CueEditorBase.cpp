#include "ui/cues/CueEditorBase.h"

#include "ui/cues/AudioCueLevelsEditor.h"
#include "ui/cues/AudioCueSourceEditor.h"
#include "ui/cues/CueBasicsEditor.h"
#include "ui/cues/StopAudioCueEditor.h"
#include "ui/look/ColourPalette.h"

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

std::unique_ptr<juce::Component> CueEditorBase::createTypePage (Cue& cue, int pageIndex, const juce::String& pageName,
                                                                DataModule& dataModule)
{
    juce::ignoreUnused (pageIndex, dataModule);
    // One case per cue type whose pages have editors.
    switch (cue.getCueTypeId())
    {
        case 31:
            if (pageIndex == 0)
                return std::make_unique<AudioCueSourceEditor> (cue, dataModule);
            return std::make_unique<AudioCueLevelsEditor> (cue, dataModule, false);
        case 32: return std::make_unique<StopAudioCueEditor> (cue, dataModule);
        case 33: return std::make_unique<AudioCueLevelsEditor> (cue, dataModule, true);
        default: break;
    }
    return std::make_unique<juce::Component> (pageName);
}

CueEditorBase::CueEditorBase (Cue& c, DataModule& dataModule)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), cue (&c)
{
    const auto background = juce::Colour (colourPanelBackground);

    const auto names = getTypeTabNames (cue->getCueTypeId());
    for (int i = 0; i < names.size(); ++i)
        addTab (names[i], background, createTypePage (c, i, names[i], dataModule).release(), true);

    basicsEditor = std::make_unique<CueBasicsEditor> (c, dataModule);
    addTab ("Cue", background, basicsEditor.get(), false);
}

CueEditorBase::~CueEditorBase()
{
    // The tab component still points at the basics editor: take it out first.
    if (auto* editor = basicsEditor.get())
        if (auto* parent = editor->getParentComponent())
            parent->removeChildComponent (editor);
    basicsEditor.reset();
    clearTabs();
}
