#include "ui/cues/CueEditorBase.h"

#include "ui/cues/CueBasicsEditor.h"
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

CueEditorBase::CueEditorBase (Cue& c, DataModule& dataModule)
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop), cue (&c)
{
    const auto background = juce::Colour (colourPanelBackground);

    // The type pages are empty until their editors exist.
    for (const auto& name : getTypeTabNames (cue->getCueTypeId()))
        addTab (name, background, new juce::Component (name), true);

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
