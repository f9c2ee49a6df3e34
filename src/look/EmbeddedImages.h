// Written by resources/tools/generate_images.py: edit that script, not this file.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include "VelarionBinaryData.h"
#include <memory>

/** One picture compiled into the program, under its role name. */
struct EmbeddedImage
{
    // The entry's own identifier as text. Each entry below repeats it exactly, letter case
    // included, so code that walks the array can match a picture by name.
    const char* name;
    // Points at the pointer, not at the bytes. An entry then needs just the address of the
    // binary-data variable to be a constant expression, and can be constexpr even where the
    // compiler does not know the pointer's value.
    const char* const* data; // the embedded bytes (refers to the binary-data constant)
    // Has to be a compile-time constant too, since it initialises constexpr entries. Both decoding
    // methods pass it on as the number of bytes to read, so it must belong to the same picture as
    // data.
    int size;                // length in bytes (an SVG's terminating NUL not counted)
    // Decides which accessor works: true makes getImage() return an empty image, false makes
    // createDrawable() return null. In the entries it goes with the ending of the binary-data
    // symbol, true with _svg and false with _png, and the two must stay in step.
    bool isSvg;

    // Follows the extra pointer level at the time of the call and gives the start of the bytes.
    // There is no null check, so data must point at a real binary-data pointer. The memory belongs
    // to the program and must not be freed.
    const void* getData() const noexcept { return *data; }

    /** A new drawable of an SVG picture, owned by the caller (null for a PNG). */
    std::unique_ptr<juce::Drawable> createDrawable() const;

    /** A PNG picture, decoded once and then shared through JUCE's image cache. */
    juce::Image getImage() const;
};

namespace EmbeddedImages
{
// The entries are aggregates filled by position: name, address of the data pointer, length, SVG
// flag. A change to the order of the struct's fields therefore has to be made in all of them.
// Being inline constexpr, each entry is one object with one address in the whole program, so a
// pointer taken from the array equals the address of the named entry in any source file.
inline constexpr EmbeddedImage AddChainIcon { "AddChainIcon", &VelarionBinaryData::AddChainIcon_svg, VelarionBinaryData::AddChainIcon_svgSize, true };
// A PNG, as the false at the end says: ask for it with getImage(), because createDrawable()
// returns null here.
inline constexpr EmbeddedImage AddDeviceImage { "AddDeviceImage", &VelarionBinaryData::AddDeviceImage_png, VelarionBinaryData::AddDeviceImage_pngSize, false };
// A PNG of its own with its own place in the image cache. Nothing in the struct ties it to
// AddDeviceImage, so code that shows both has to fetch both.
inline constexpr EmbeddedImage AddDeviceOverImage { "AddDeviceOverImage", &VelarionBinaryData::AddDeviceOverImage_png, VelarionBinaryData::AddDeviceOverImage_pngSize, false };
inline constexpr EmbeddedImage AddIcon { "AddIcon", &VelarionBinaryData::AddIcon_svg, VelarionBinaryData::AddIcon_svgSize, true };
// The entries are sorted by name without regard to case, which is why alertInfoIcon follows
// AddPlugIcon and comes before ArrowDown. The array at the end keeps this order, so a new picture
// shifts the index of those after it; refer to a picture by its entry or name, not by a number.
inline constexpr EmbeddedImage AddPlugIcon { "AddPlugIcon", &VelarionBinaryData::AddPlugIcon_svg, VelarionBinaryData::AddPlugIcon_svgSize, true };
// HalvendorLookAndFeel::drawAlertBox shows this picture for MessageBoxIconType::InfoIcon.
inline constexpr EmbeddedImage alertInfoIcon { "alertInfoIcon", &VelarionBinaryData::alertInfoIcon_svg, VelarionBinaryData::alertInfoIcon_svgSize, true };
// The fallback of HalvendorLookAndFeel::drawAlertBox: an alert type that is neither NoIcon,
// WarningIcon nor InfoIcon gets this picture, so it is not tied to questions alone.
inline constexpr EmbeddedImage alertQuestionIcon { "alertQuestionIcon", &VelarionBinaryData::alertQuestionIcon_svg, VelarionBinaryData::alertQuestionIcon_svgSize, true };
// HalvendorLookAndFeel::drawAlertBox shows this one for MessageBoxIconType::WarningIcon. Like the
// other two alert pictures it is stretched into a square of 70 by 70, so artwork that is not
// square would come out distorted.
inline constexpr EmbeddedImage alertWarningIcon { "alertWarningIcon", &VelarionBinaryData::alertWarningIcon_svg, VelarionBinaryData::alertWarningIcon_svgSize, true };
// As for any SVG entry, each call of createDrawable() parses the text again and hands over a new
// object. Code that paints often can keep the drawable instead of asking for it at each paint.
inline constexpr EmbeddedImage ArrowDown { "ArrowDown", &VelarionBinaryData::ArrowDown_svg, VelarionBinaryData::ArrowDown_svgSize, true };
// ArrowDown and ArrowRight are SVG, while TriangleDown and TriangleRight are PNG. Replacing one
// pair by the other also means changing from createDrawable() to getImage().
inline constexpr EmbeddedImage ArrowRight { "ArrowRight", &VelarionBinaryData::ArrowRight_svg, VelarionBinaryData::ArrowRight_svgSize, true };
inline constexpr EmbeddedImage AudioCueIcon { "AudioCueIcon", &VelarionBinaryData::AudioCueIcon_svg, VelarionBinaryData::AudioCueIcon_svgSize, true };
inline constexpr EmbeddedImage AudioMuteIcon { "AudioMuteIcon", &VelarionBinaryData::AudioMuteIcon_svg, VelarionBinaryData::AudioMuteIcon_svgSize, true };
// An entry of its own, not a state of AudioMuteIcon: the struct holds no link between the two, so
// the code that shows the state has to choose. The same goes for the other pairs whose names
// differ by On.
inline constexpr EmbeddedImage AudioMuteOnIcon { "AudioMuteOnIcon", &VelarionBinaryData::AudioMuteOnIcon_svg, VelarionBinaryData::AudioMuteOnIcon_svgSize, true };
inline constexpr EmbeddedImage AudioPanelIcon { "AudioPanelIcon", &VelarionBinaryData::AudioPanelIcon_svg, VelarionBinaryData::AudioPanelIcon_svgSize, true };
inline constexpr EmbeddedImage BusWarning { "BusWarning", &VelarionBinaryData::BusWarning_svg, VelarionBinaryData::BusWarning_svgSize, true };
inline constexpr EmbeddedImage ButtonControlIcon { "ButtonControlIcon", &VelarionBinaryData::ButtonControlIcon_svg, VelarionBinaryData::ButtonControlIcon_svgSize, true };
inline constexpr EmbeddedImage BypassIcon { "BypassIcon", &VelarionBinaryData::BypassIcon_svg, VelarionBinaryData::BypassIcon_svgSize, true };
inline constexpr EmbeddedImage BypassOnIcon { "BypassOnIcon", &VelarionBinaryData::BypassOnIcon_svg, VelarionBinaryData::BypassOnIcon_svgSize, true };
inline constexpr EmbeddedImage ChainInputsIcon { "ChainInputsIcon", &VelarionBinaryData::ChainInputsIcon_svg, VelarionBinaryData::ChainInputsIcon_svgSize, true };
inline constexpr EmbeddedImage ChainOutputsIcon { "ChainOutputsIcon", &VelarionBinaryData::ChainOutputsIcon_svg, VelarionBinaryData::ChainOutputsIcon_svgSize, true };
inline constexpr EmbeddedImage ChannelChangeIcon { "ChannelChangeIcon", &VelarionBinaryData::ChannelChangeIcon_svg, VelarionBinaryData::ChannelChangeIcon_svgSize, true };
inline constexpr EmbeddedImage CloseIcon { "CloseIcon", &VelarionBinaryData::CloseIcon_svg, VelarionBinaryData::CloseIcon_svgSize, true };
inline constexpr EmbeddedImage CommentCueIcon { "CommentCueIcon", &VelarionBinaryData::CommentCueIcon_svg, VelarionBinaryData::CommentCueIcon_svgSize, true };
inline constexpr EmbeddedImage ControllerMapCueIcon { "ControllerMapCueIcon", &VelarionBinaryData::ControllerMapCueIcon_svg, VelarionBinaryData::ControllerMapCueIcon_svgSize, true };
inline constexpr EmbeddedImage CueAudioStopAction { "CueAudioStopAction", &VelarionBinaryData::CueAudioStopAction_svg, VelarionBinaryData::CueAudioStopAction_svgSize, true };
inline constexpr EmbeddedImage CueCueAction { "CueCueAction", &VelarionBinaryData::CueCueAction_svg, VelarionBinaryData::CueCueAction_svgSize, true };
inline constexpr EmbeddedImage CueGroupIcon { "CueGroupIcon", &VelarionBinaryData::CueGroupIcon_svg, VelarionBinaryData::CueGroupIcon_svgSize, true };
// Easily confused with CueListsPanelIcon, the next entry. Without regard to case both names begin
// with the same eight letters, and the ninth, e before p, puts this one first.
inline constexpr EmbeddedImage CueListSettingsIcon { "CueListSettingsIcon", &VelarionBinaryData::CueListSettingsIcon_svg, VelarionBinaryData::CueListSettingsIcon_svgSize, true };
inline constexpr EmbeddedImage CueListsPanelIcon { "CueListsPanelIcon", &VelarionBinaryData::CueListsPanelIcon_svg, VelarionBinaryData::CueListsPanelIcon_svgSize, true };
inline constexpr EmbeddedImage CueViewSetAction { "CueViewSetAction", &VelarionBinaryData::CueViewSetAction_svg, VelarionBinaryData::CueViewSetAction_svgSize, true };
inline constexpr EmbeddedImage CueWorkSpaceChange { "CueWorkSpaceChange", &VelarionBinaryData::CueWorkSpaceChange_svg, VelarionBinaryData::CueWorkSpaceChange_svgSize, true };
inline constexpr EmbeddedImage DeleteIcon { "DeleteIcon", &VelarionBinaryData::DeleteIcon_svg, VelarionBinaryData::DeleteIcon_svgSize, true };
// A PNG has a fixed number of pixels, so painting it enlarged costs sharpness, which an SVG entry
// would keep.
inline constexpr EmbeddedImage DoubleArrowLeft { "DoubleArrowLeft", &VelarionBinaryData::DoubleArrowLeft_png, VelarionBinaryData::DoubleArrowLeft_pngSize, false };
// Stored with its own bytes and length. It is not made by mirroring DoubleArrowLeft, so a change
// to one picture leaves the other as it was.
inline constexpr EmbeddedImage DoubleArrowRight { "DoubleArrowRight", &VelarionBinaryData::DoubleArrowRight_png, VelarionBinaryData::DoubleArrowRight_pngSize, false };
// The small first letter is part of the identifier, of the name string and of the binary-data
// symbols. A search by name that respects case has to spell it this way.
inline constexpr EmbeddedImage duplicateSymbol { "duplicateSymbol", &VelarionBinaryData::duplicateSymbol_svg, VelarionBinaryData::duplicateSymbol_svgSize, true };
inline constexpr EmbeddedImage EditorIcon { "EditorIcon", &VelarionBinaryData::EditorIcon_svg, VelarionBinaryData::EditorIcon_svgSize, true };
inline constexpr EmbeddedImage EditorOnIcon { "EditorOnIcon", &VelarionBinaryData::EditorOnIcon_svg, VelarionBinaryData::EditorOnIcon_svgSize, true };
inline constexpr EmbeddedImage FaderControlIcon { "FaderControlIcon", &VelarionBinaryData::FaderControlIcon_svg, VelarionBinaryData::FaderControlIcon_svgSize, true };
inline constexpr EmbeddedImage FadeSymbol { "FadeSymbol", &VelarionBinaryData::FadeSymbol_svg, VelarionBinaryData::FadeSymbol_svgSize, true };
inline constexpr EmbeddedImage FilterIcon { "FilterIcon", &VelarionBinaryData::FilterIcon_svg, VelarionBinaryData::FilterIcon_svgSize, true };
// The two folder pictures whose names end in Image are PNG, but FolderIcon between them is SVG.
// Code that handles all three needs both accessors, or has to test isSvg first.
inline constexpr EmbeddedImage folderClosedImage { "folderClosedImage", &VelarionBinaryData::folderClosedImage_png, VelarionBinaryData::folderClosedImage_pngSize, false };
inline constexpr EmbeddedImage FolderIcon { "FolderIcon", &VelarionBinaryData::FolderIcon_svg, VelarionBinaryData::FolderIcon_svgSize, true };
// The open and the closed folder are separate images in the cache, so changing between them is a
// matter of painting the other one.
inline constexpr EmbeddedImage folderOpenImage { "folderOpenImage", &VelarionBinaryData::folderOpenImage_png, VelarionBinaryData::folderOpenImage_pngSize, false };
inline constexpr EmbeddedImage GainCueIcon { "GainCueIcon", &VelarionBinaryData::GainCueIcon_svg, VelarionBinaryData::GainCueIcon_svgSize, true };
inline constexpr EmbeddedImage GenericCueIcon { "GenericCueIcon", &VelarionBinaryData::GenericCueIcon_svg, VelarionBinaryData::GenericCueIcon_svgSize, true };
inline constexpr EmbeddedImage GlobalSnapshotCueIcon { "GlobalSnapshotCueIcon", &VelarionBinaryData::GlobalSnapshotCueIcon_svg, VelarionBinaryData::GlobalSnapshotCueIcon_svgSize, true };
inline constexpr EmbeddedImage GlobalSnapshotsPanelIcon { "GlobalSnapshotsPanelIcon", &VelarionBinaryData::GlobalSnapshotsPanelIcon_svg, VelarionBinaryData::GlobalSnapshotsPanelIcon_svgSize, true };
inline constexpr EmbeddedImage HardwareInputsIcon { "HardwareInputsIcon", &VelarionBinaryData::HardwareInputsIcon_svg, VelarionBinaryData::HardwareInputsIcon_svgSize, true };
inline constexpr EmbeddedImage IsolateIcon { "IsolateIcon", &VelarionBinaryData::IsolateIcon_svg, VelarionBinaryData::IsolateIcon_svgSize, true };
inline constexpr EmbeddedImage KnobControlIcon { "KnobControlIcon", &VelarionBinaryData::KnobControlIcon_svg, VelarionBinaryData::KnobControlIcon_svgSize, true };
inline constexpr EmbeddedImage LedOffIcon { "LedOffIcon", &VelarionBinaryData::LedOffIcon_svg, VelarionBinaryData::LedOffIcon_svgSize, true };
// LedOffIcon and LedOnIcon are two complete drawables. Changing the state means painting the other
// one, not recolouring the one already made.
inline constexpr EmbeddedImage LedOnIcon { "LedOnIcon", &VelarionBinaryData::LedOnIcon_svg, VelarionBinaryData::LedOnIcon_svgSize, true };
inline constexpr EmbeddedImage MapEditorIcon { "MapEditorIcon", &VelarionBinaryData::MapEditorIcon_svg, VelarionBinaryData::MapEditorIcon_svgSize, true };
inline constexpr EmbeddedImage MarkerEnd { "MarkerEnd", &VelarionBinaryData::MarkerEnd_svg, VelarionBinaryData::MarkerEnd_svgSize, true };
inline constexpr EmbeddedImage MarkerPlay { "MarkerPlay", &VelarionBinaryData::MarkerPlay_svg, VelarionBinaryData::MarkerPlay_svgSize, true };
inline constexpr EmbeddedImage MarkerStart { "MarkerStart", &VelarionBinaryData::MarkerStart_svg, VelarionBinaryData::MarkerStart_svgSize, true };
inline constexpr EmbeddedImage MidiIndicatorIcon { "MidiIndicatorIcon", &VelarionBinaryData::MidiIndicatorIcon_svg, VelarionBinaryData::MidiIndicatorIcon_svgSize, true };
inline constexpr EmbeddedImage MidiIndicatorOnIcon { "MidiIndicatorOnIcon", &VelarionBinaryData::MidiIndicatorOnIcon_svg, VelarionBinaryData::MidiIndicatorOnIcon_svgSize, true };
// MidiMuteCueIcon, MidiMuteIcon and MidiMuteOnIcon follow each other and refer to three different
// sets of data. A slip between the names still compiles and shows up as a wrong picture, not as an
// error.
inline constexpr EmbeddedImage MidiMuteCueIcon { "MidiMuteCueIcon", &VelarionBinaryData::MidiMuteCueIcon_svg, VelarionBinaryData::MidiMuteCueIcon_svgSize, true };
inline constexpr EmbeddedImage MidiMuteIcon { "MidiMuteIcon", &VelarionBinaryData::MidiMuteIcon_svg, VelarionBinaryData::MidiMuteIcon_svgSize, true };
inline constexpr EmbeddedImage MidiMuteOnIcon { "MidiMuteOnIcon", &VelarionBinaryData::MidiMuteOnIcon_svg, VelarionBinaryData::MidiMuteOnIcon_svgSize, true };
inline constexpr EmbeddedImage MidiPanelIcon { "MidiPanelIcon", &VelarionBinaryData::MidiPanelIcon_svg, VelarionBinaryData::MidiPanelIcon_svgSize, true };
inline constexpr EmbeddedImage MidiPatchCueIcon { "MidiPatchCueIcon", &VelarionBinaryData::MidiPatchCueIcon_svg, VelarionBinaryData::MidiPatchCueIcon_svgSize, true };
inline constexpr EmbeddedImage MidiSendCueIcon { "MidiSendCueIcon", &VelarionBinaryData::MidiSendCueIcon_svg, VelarionBinaryData::MidiSendCueIcon_svgSize, true };
inline constexpr EmbeddedImage MidiSyncIcon { "MidiSyncIcon", &VelarionBinaryData::MidiSyncIcon_svg, VelarionBinaryData::MidiSyncIcon_svgSize, true };
inline constexpr EmbeddedImage NavigatorPanelIcon { "NavigatorPanelIcon", &VelarionBinaryData::NavigatorPanelIcon_svg, VelarionBinaryData::NavigatorPanelIcon_svgSize, true };
inline constexpr EmbeddedImage OptionsIcon { "OptionsIcon", &VelarionBinaryData::OptionsIcon_svg, VelarionBinaryData::OptionsIcon_svgSize, true };
inline constexpr EmbeddedImage OutputSymbol { "OutputSymbol", &VelarionBinaryData::OutputSymbol_svg, VelarionBinaryData::OutputSymbol_svgSize, true };
inline constexpr EmbeddedImage PanelCloseIcon { "PanelCloseIcon", &VelarionBinaryData::PanelCloseIcon_svg, VelarionBinaryData::PanelCloseIcon_svgSize, true };
// Nothing here maps a plug-in format to its picture. The caller chooses among PlugFormatAU,
// PlugFormatVST2 and PlugFormatVST3, and a format outside these three has no entry of this kind.
inline constexpr EmbeddedImage PlugFormatAU { "PlugFormatAU", &VelarionBinaryData::PlugFormatAU_svg, VelarionBinaryData::PlugFormatAU_svgSize, true };
inline constexpr EmbeddedImage PlugFormatVST2 { "PlugFormatVST2", &VelarionBinaryData::PlugFormatVST2_svg, VelarionBinaryData::PlugFormatVST2_svgSize, true };
inline constexpr EmbeddedImage PlugFormatVST3 { "PlugFormatVST3", &VelarionBinaryData::PlugFormatVST3_svg, VelarionBinaryData::PlugFormatVST3_svgSize, true };
inline constexpr EmbeddedImage PluginSnapshotCueIcon { "PluginSnapshotCueIcon", &VelarionBinaryData::PluginSnapshotCueIcon_svg, VelarionBinaryData::PluginSnapshotCueIcon_svgSize, true };
inline constexpr EmbeddedImage PluginStateCueIcon { "PluginStateCueIcon", &VelarionBinaryData::PluginStateCueIcon_svg, VelarionBinaryData::PluginStateCueIcon_svgSize, true };
// PlugPresetsPanel and PlugSnapshotPanel have no Icon at the end of their names, unlike the other
// entries with Panel in theirs, so a search for names ending in PanelIcon passes them by.
inline constexpr EmbeddedImage PlugPresetsPanel { "PlugPresetsPanel", &VelarionBinaryData::PlugPresetsPanel_svg, VelarionBinaryData::PlugPresetsPanel_svgSize, true };
inline constexpr EmbeddedImage PlugSnapshotPanel { "PlugSnapshotPanel", &VelarionBinaryData::PlugSnapshotPanel_svg, VelarionBinaryData::PlugSnapshotPanel_svgSize, true };
// The double s belongs to the identifier, the name string and the binary-data symbols alike, so a
// search by name has to use this spelling.
inline constexpr EmbeddedImage PlussSymbolGreen { "PlussSymbolGreen", &VelarionBinaryData::PlussSymbolGreen_svg, VelarionBinaryData::PlussSymbolGreen_svgSize, true };
inline constexpr EmbeddedImage PowerIcon { "PowerIcon", &VelarionBinaryData::PowerIcon_svg, VelarionBinaryData::PowerIcon_svgSize, true };
inline constexpr EmbeddedImage QuickAssignIcon { "QuickAssignIcon", &VelarionBinaryData::QuickAssignIcon_svg, VelarionBinaryData::QuickAssignIcon_svgSize, true };
inline constexpr EmbeddedImage RecallIcon { "RecallIcon", &VelarionBinaryData::RecallIcon_svg, VelarionBinaryData::RecallIcon_svgSize, true };
// The counterpart of AddDeviceImage, likewise a PNG and likewise with a separate Over picture, so
// the four can be loaded by the same code through getImage().
inline constexpr EmbeddedImage RemoveDeviceImage { "RemoveDeviceImage", &VelarionBinaryData::RemoveDeviceImage_png, VelarionBinaryData::RemoveDeviceImage_pngSize, false };
inline constexpr EmbeddedImage RemoveDeviceOverImage { "RemoveDeviceOverImage", &VelarionBinaryData::RemoveDeviceOverImage_png, VelarionBinaryData::RemoveDeviceOverImage_pngSize, false };
inline constexpr EmbeddedImage RenameIcon { "RenameIcon", &VelarionBinaryData::RenameIcon_svg, VelarionBinaryData::RenameIcon_svgSize, true };
inline constexpr EmbeddedImage ReturnToZeroIcon { "ReturnToZeroIcon", &VelarionBinaryData::ReturnToZeroIcon_svg, VelarionBinaryData::ReturnToZeroIcon_svgSize, true };
inline constexpr EmbeddedImage RouteCueIcon { "RouteCueIcon", &VelarionBinaryData::RouteCueIcon_svg, VelarionBinaryData::RouteCueIcon_svgSize, true };
inline constexpr EmbeddedImage SaveIcon { "SaveIcon", &VelarionBinaryData::SaveIcon_svg, VelarionBinaryData::SaveIcon_svgSize, true };
inline constexpr EmbeddedImage soloPFL { "soloPFL", &VelarionBinaryData::soloPFL_svg, VelarionBinaryData::soloPFL_svgSize, true };
// A PNG that getImage() shares through the cache. The cache may let the decoded pixels go some
// time after the last user has dropped its copy, and a later call then decodes the bytes again.
inline constexpr EmbeddedImage SplashImage { "SplashImage", &VelarionBinaryData::SplashImage_png, VelarionBinaryData::SplashImage_pngSize, false };
inline constexpr EmbeddedImage TapTempoIcon { "TapTempoIcon", &VelarionBinaryData::TapTempoIcon_svg, VelarionBinaryData::TapTempoIcon_svgSize, true };
inline constexpr EmbeddedImage TapTempoOnIcon { "TapTempoOnIcon", &VelarionBinaryData::TapTempoOnIcon_svg, VelarionBinaryData::TapTempoOnIcon_svgSize, true };
inline constexpr EmbeddedImage TempoCueIcon { "TempoCueIcon", &VelarionBinaryData::TempoCueIcon_svg, VelarionBinaryData::TempoCueIcon_svgSize, true };
// HalvendorLookAndFeel::drawTickBox does not use this picture. It shows a ticked box by its fill
// colour, so new artwork here does not alter the toggle buttons.
inline constexpr EmbeddedImage TickImage { "TickImage", &VelarionBinaryData::TickImage_png, VelarionBinaryData::TickImage_pngSize, false };
inline constexpr EmbeddedImage TimeIcon { "TimeIcon", &VelarionBinaryData::TimeIcon_svg, VelarionBinaryData::TimeIcon_svgSize, true };
// The normal image of the close button that HalvendorLookAndFeel::createDocumentWindowButton
// makes. No separate hover or pressed image is given there, so this one serves for those states as
// well.
inline constexpr EmbeddedImage titleBarCloseImage { "titleBarCloseImage", &VelarionBinaryData::titleBarCloseImage_png, VelarionBinaryData::titleBarCloseImage_pngSize, false };
// Shown by the maximise button in its normal state, with titleBarRestoreImage as the partner for
// the pressed or toggled state. The button takes its first size from this picture.
inline constexpr EmbeddedImage titleBarMaximiseImage { "titleBarMaximiseImage", &VelarionBinaryData::titleBarMaximiseImage_png, VelarionBinaryData::titleBarMaximiseImage_pngSize, false };
// Used like titleBarCloseImage, as the one picture of its button. It has to remain a PNG, since
// the title-bar code asks for it through getImage().
inline constexpr EmbeddedImage titleBarMinimiseImage { "titleBarMinimiseImage", &VelarionBinaryData::titleBarMinimiseImage_png, VelarionBinaryData::titleBarMinimiseImage_pngSize, false };
// Passed as the down image of the maximise button. An ImageButton shows that image also while its
// toggle state is on, which is how a maximised window comes to show it.
inline constexpr EmbeddedImage titleBarRestoreImage { "titleBarRestoreImage", &VelarionBinaryData::titleBarRestoreImage_png, VelarionBinaryData::titleBarRestoreImage_pngSize, false };
inline constexpr EmbeddedImage TransportPanelIcon { "TransportPanelIcon", &VelarionBinaryData::TransportPanelIcon_svg, VelarionBinaryData::TransportPanelIcon_svgSize, true };
inline constexpr EmbeddedImage TransportPlay { "TransportPlay", &VelarionBinaryData::TransportPlay_svg, VelarionBinaryData::TransportPlay_svgSize, true };
inline constexpr EmbeddedImage TransportStop { "TransportStop", &VelarionBinaryData::TransportStop_svg, VelarionBinaryData::TransportStop_svgSize, true };
inline constexpr EmbeddedImage TransposeIcon { "TransposeIcon", &VelarionBinaryData::TransposeIcon_svg, VelarionBinaryData::TransposeIcon_svgSize, true };
// TriangleDown and TriangleRight are two stored PNG pictures. Neither is a rotated copy made at
// run time, so both have to be replaced when the shape changes.
inline constexpr EmbeddedImage TriangleDown { "TriangleDown", &VelarionBinaryData::TriangleDown_png, VelarionBinaryData::TriangleDown_pngSize, false };
inline constexpr EmbeddedImage TriangleRight { "TriangleRight", &VelarionBinaryData::TriangleRight_png, VelarionBinaryData::TriangleRight_pngSize, false };
inline constexpr EmbeddedImage UpdateIcon { "UpdateIcon", &VelarionBinaryData::UpdateIcon_svg, VelarionBinaryData::UpdateIcon_svgSize, true };
inline constexpr EmbeddedImage WorkspacesPanelIcon { "WorkspacesPanelIcon", &VelarionBinaryData::WorkspacesPanelIcon_svg, VelarionBinaryData::WorkspacesPanelIcon_svgSize, true };
inline constexpr EmbeddedImage ZoomMinus { "ZoomMinus", &VelarionBinaryData::ZoomMinus_svg, VelarionBinaryData::ZoomMinus_svgSize, true };
// The last entry in sorted order. A picture must be both defined above and listed in the array
// below: without the second it can still be used by its identifier, but code that walks the array
// does not meet it.
inline constexpr EmbeddedImage ZoomPlus { "ZoomPlus", &VelarionBinaryData::ZoomPlus_svg, VelarionBinaryData::ZoomPlus_svgSize, true };

/** Every embedded picture, in the order above. */
inline constexpr const EmbeddedImage* all[] = {
    &AddChainIcon,
    &AddDeviceImage,
    &AddDeviceOverImage,
    &AddIcon,
    &AddPlugIcon,
    &alertInfoIcon,
    &alertQuestionIcon,
    &alertWarningIcon,
    &ArrowDown,
    &ArrowRight,
    &AudioCueIcon,
    &AudioMuteIcon,
    &AudioMuteOnIcon,
    &AudioPanelIcon,
    &BusWarning,
    &ButtonControlIcon,
    &BypassIcon,
    &BypassOnIcon,
    &ChainInputsIcon,
    &ChainOutputsIcon,
    &ChannelChangeIcon,
    &CloseIcon,
    &CommentCueIcon,
    &ControllerMapCueIcon,
    &CueAudioStopAction,
    &CueCueAction,
    &CueGroupIcon,
    &CueListSettingsIcon,
    &CueListsPanelIcon,
    &CueViewSetAction,
    &CueWorkSpaceChange,
    &DeleteIcon,
    &DoubleArrowLeft,
    &DoubleArrowRight,
    &duplicateSymbol,
    &EditorIcon,
    &EditorOnIcon,
    &FaderControlIcon,
    &FadeSymbol,
    &FilterIcon,
    &folderClosedImage,
    &FolderIcon,
    &folderOpenImage,
    &GainCueIcon,
    &GenericCueIcon,
    &GlobalSnapshotCueIcon,
    &GlobalSnapshotsPanelIcon,
    &HardwareInputsIcon,
    &IsolateIcon,
    &KnobControlIcon,
    &LedOffIcon,
    &LedOnIcon,
    &MapEditorIcon,
    &MarkerEnd,
    &MarkerPlay,
    &MarkerStart,
    &MidiIndicatorIcon,
    &MidiIndicatorOnIcon,
    &MidiMuteCueIcon,
    &MidiMuteIcon,
    &MidiMuteOnIcon,
    &MidiPanelIcon,
    &MidiPatchCueIcon,
    &MidiSendCueIcon,
    &MidiSyncIcon,
    &NavigatorPanelIcon,
    &OptionsIcon,
    &OutputSymbol,
    &PanelCloseIcon,
    &PlugFormatAU,
    &PlugFormatVST2,
    &PlugFormatVST3,
    &PluginSnapshotCueIcon,
    &PluginStateCueIcon,
    &PlugPresetsPanel,
    &PlugSnapshotPanel,
    &PlussSymbolGreen,
    &PowerIcon,
    &QuickAssignIcon,
    &RecallIcon,
    &RemoveDeviceImage,
    &RemoveDeviceOverImage,
    &RenameIcon,
    &ReturnToZeroIcon,
    &RouteCueIcon,
    &SaveIcon,
    &soloPFL,
    &SplashImage,
    &TapTempoIcon,
    &TapTempoOnIcon,
    &TempoCueIcon,
    &TickImage,
    &TimeIcon,
    &titleBarCloseImage,
    &titleBarMaximiseImage,
    &titleBarMinimiseImage,
    &titleBarRestoreImage,
    &TransportPanelIcon,
    &TransportPlay,
    &TransportStop,
    &TransposeIcon,
    &TriangleDown,
    &TriangleRight,
    &UpdateIcon,
    &WorkspacesPanelIcon,
    &ZoomMinus,
    &ZoomPlus,
};
} // namespace EmbeddedImages
