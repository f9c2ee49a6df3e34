/*
 * Supplies the cue tool bar with its items and maps cue type ids to icons. One static table drives
 * the item ids, their order, the labels and the tooltips, so the id list and createItem agree on
 * which ids exist. The icon switch is separate: createItem does not consult it, but the
 * CueListToolItem it builds asks for its picture by the same id. A new cue type therefore needs
 * both a table row and a switch case.
 */
#include "ui/cues/CueListToolFactory.h"
#include "ui/cues/CueListToolItem.h"
#include "look/EmbeddedImages.h"

CueListToolFactory::CueListToolFactory() = default;
CueListToolFactory::~CueListToolFactory() = default;

const std::vector<CueListToolFactory::ToolDescription>& CueListToolFactory::getToolDescriptions()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid until
    // static objects are destroyed. Row order is tool bar order and need not follow the ids: 18
    // stands before 17.
    static const std::vector<ToolDescription> tools {
        { 16, "Cue Group", "Drag to create a Cue Group", "This cue can contain other cues " },
        { 18, "Global Snapshot", "Drag to create a Global Snapshot Cue", "This cue lets you recall a Global Snapshot" },
        { 17, "Plugin Snapshot", "Drag to create a Plugin Snapshot Cue",
          "This cue lets you recall a snapshot on a specific plugin" },
        { 25, "Midi Mute", "Drag to create a Midi Mute Cue", "This cue lets you set the Midi Mute state of all plugins" },
        { 24, "Midi Patch", "Drag to create a Midi Patch Cue",
          "This cue lets you set the Midi Patch and Midi Modifiers of a specific plugin or chain" },
        { 23, "Midi Send", "Drag to create a Midi Send Cue", "This cue lets you output midi data" },
        { 19, "Route Action", "Drag to create a Route Cue",
          "This cue lets you set the Audio Patch of a specific plugin or chain" },
        { 20, "Gain Cue", "Drag to create a Gain Cue",
          "This cue lets you set the input and output gain and mute-state of a plugin or chain (optionally with a fade)" },
        { 21, "Plugin State Change", "Drag to create a Plugin State Cue",
          "This cue lets you set the Bypass, On/Off-state and Mute-states of a specific plugin" },
        { 22, "Tempo Change", "Drag to create a Tempo Cue", "This cue lets you change the current project tempo" },
        { 30, "Controller Map Cue", "Drag to create a Controller Map Cue",
          "This cue lets you change the current Controller Map" },
        { 29, "ViewSet Cue", "Drag to create a ViewSet Cue", "This cue lets you change the current ViewSet" },
        { 28, "Workspace Cue", "Drag to create a Workspace Cue", "This cue lets you change the current Workspace" },
        { 31, "Audio Playback Cue", "Drag to create an Audio Cue", "This cue lets you play back an audio file" },
        { 32, "Stop Audio Cue", "Drag to create an Stop Audio Cue", "This cue lets you stop audio play back cues" },
        { 33, "Fade Audio Cue", "Drag to create an Audio Fade Cue",
          "This cue lets you set the volume of Audio Playback Cues" },
        { 27, "Comment", "Drag to create a Comment Cue", "This is just an empty cue that displays text" },
        { 26, "Cue List Cue", "Drag to create a Cue List Cue", "This cue lets you control this or other Cue Lists" },
    };
    return tools;
}

// The image is shared, so callers must not delete it. An id without a case still gets a picture:
// 34 falls to the generic icon, so a forgotten case shows up as a plain icon and not as a failure.
const EmbeddedImage& CueListToolFactory::getTypeIcon (int cueTypeId)
{
    switch (cueTypeId)
    {
        case 16: return EmbeddedImages::CueGroupIcon;
        case 17: return EmbeddedImages::PluginSnapshotCueIcon;
        case 18: return EmbeddedImages::GlobalSnapshotCueIcon;
        case 19: return EmbeddedImages::RouteCueIcon;
        case 20: return EmbeddedImages::GainCueIcon;
        case 21: return EmbeddedImages::PluginStateCueIcon;
        case 22: return EmbeddedImages::TempoCueIcon;
        case 23: return EmbeddedImages::MidiSendCueIcon;
        case 24: return EmbeddedImages::MidiPatchCueIcon;
        case 25: return EmbeddedImages::MidiMuteCueIcon;
        case 26: return EmbeddedImages::CueCueAction;
        case 27: return EmbeddedImages::CommentCueIcon;
        case 28: return EmbeddedImages::CueWorkSpaceChange;
        case 29: return EmbeddedImages::CueViewSetAction;
        case 30: return EmbeddedImages::ControllerMapCueIcon;
        case 31: return EmbeddedImages::AudioCueIcon;
        case 32: return EmbeddedImages::CueAudioStopAction;
        case 33: return EmbeddedImages::FadeSymbol;
        default: return EmbeddedImages::GenericCueIcon;
    }
}

void CueListToolFactory::getAllToolbarItemIds (juce::Array<int>& ids)
{
    // Appends without clearing, so ids already in the caller's array stay in front.
    for (const auto& tool : getToolDescriptions())
        ids.add (tool.cueTypeId);
}

void CueListToolFactory::getDefaultItemSet (juce::Array<int>& ids)
{
    // Delegating puts a row added to the table into the default bar too, at the same place.
    getAllToolbarItemIds (ids);
}

juce::ToolbarItemComponent* CueListToolFactory::createItem (int itemId)
{
    // The first row with the id wins, so ids must stay unique in the table. Id 17 matches the
    // third row, and its two tooltip texts are joined by a line break. The tool bar that asked for
    // the item owns it.
    for (const auto& tool : getToolDescriptions())
        if (tool.cueTypeId == itemId)
            return new CueListToolItem (tool.cueTypeId, tool.label,
                                        juce::String (tool.tooltipFirstLine) + "\n" + tool.tooltipSecondLine);
    return nullptr;
}
