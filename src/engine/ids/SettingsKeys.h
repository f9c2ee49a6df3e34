#pragma once

#include <juce_core/juce_core.h>

/** The program version text and the keys of the program settings file
    "settings.xml", with the defaults that the engine, library, cue and
    controller code pass when they read them.  A missing key always yields the
    default the reader passes. */
namespace SettingsKeys
{
inline const juce::String appVersionText { "2.3.0" };

inline const juce::String PluginSnapshotConfirm { "PluginSnapshotConfirm" };
inline const juce::String PluginReplacementConfirm { "PluginReplacementConfirm" };
inline const juce::String ShowSaveDialogOnClose { "ShowSaveDialogOnClose" };
inline const juce::String PluginMenuSortType { "PluginMenuSortType" };
inline const juce::String PluginMenuViewType { "PluginMenuViewType" };
inline const juce::String UiScaleFactor { "UiScaleFactor" };
inline const juce::String MaxTapCount { "MaxTapCount" };
inline const juce::String OpenProjectOnStartup { "OpenProjectOnStartup" };
inline const juce::String RestAudioOnProjectLoad { "RestAudioOnProjectLoad" }; // spelt so in stored files
inline const juce::String EnableToolTips { "EnableToolTips" };
inline const juce::String PluginWindowsOnTop { "PluginWindowsOnTop" };
inline const juce::String OpenPluginWindowWhenAddingPlugin { "OpenPluginWindowWhenAddingPlugin" };
inline const juce::String ShowDSPoverruns { "ShowDSPoverruns" };
inline const juce::String PatchGridShowHWI { "PatchGridShowHWI" };
inline const juce::String PatchGridShowHWO { "PatchGridShowHWO" };
inline const juce::String PatchGridShowChainIn { "PatchGridShowChainIn" };
inline const juce::String PatchGridShowChainOut { "PatchGridShowChainOut" };
inline const juce::String PatchGridShowAudioCue { "PatchGridShowAudioCue" };
inline const juce::String MainWindowFullScreen { "MainWindowFullScreen" };
inline const juce::String MainWindowStateString { "MainWindowStateString" };
inline const juce::String defaultInputPatchCh { "defaultInputPatchCh" };
inline const juce::String defaultOutputPatchCh { "defaultOutputPatchCh" };
inline const juce::String defaultMidiPatchCh { "defaultMidiPatchCh" };
inline const juce::String autoSaveEnable { "autoSaveEnable" };
inline const juce::String autoSaveInterval { "autoSaveInterval" };
inline const juce::String autoSaveCount { "autoSaveCount" };
inline const juce::String renameOSCLearn { "renameOSCLearn" };
inline const juce::String forceSnapshots { "forceSnapshots" };
inline const juce::String defaultGsFilterState { "defaultGsFilterState" };
inline const juce::String gsDoBypassWhenNoData { "gsDoBypassWhenNoData" };

/** Keys kept outside the table above; their texts are stored exactly so. */
inline const juce::String UseMoreThreads { "UseMoreThreads" };
inline const juce::String NumberOfThreads { "NumberOfThreads" };
inline const juce::String AllowMulitpleInstances { "AllowMulitpleInstances" };
inline const juce::String AppVerionNumber { "AppVerionNumber" };
inline const juce::String CrashCounter { "CrashCounter" };
inline const juce::String APPRUNNING { "APPRUNNING" };
/** Whether the crash report dialog is shown after an unclean exit (default
    true); false with SendCrashReportsWithoutAsking true sends the logs
    without asking, false alone never packs or sends them. */
inline const juce::String AskForCrashInfo { "AskForCrashInfo" };
inline const juce::String SendCrashReportsWithoutAsking { "SendCrashReportsWithoutAsking" };
/** Where crash reports are sent (an http or https address); empty, as by
    default, sends nothing. */
inline const juce::String CrashReportUrl { "CrashReportUrl" };
/** The address of the plug-in image service (e.g. "http://host:8080"); empty,
    as by default, sends nothing. */
inline const juce::String PluginDbServiceUrl { "PluginDbServiceUrl" };
/** Whether floating tool windows (cue list windows, floating dock panels,
    floating plug-in windows) hide while another application is active
    (default false: X11 has no such window flag, and a window that hides
    when the focus leaves vanishes at once where no window manager runs). */
inline const juce::String HideToolWindowsWhenInactive { "HideToolWindowsWhenInactive" };

/** The values of "defaultGsFilterState"; anything else counts as "UnFiltered". */
inline const juce::String gsFilterUnFiltered { "UnFiltered" };
inline const juce::String gsFilterFiltered { "Filtered" };
inline const juce::String gsFilterChain { "Chain" };

/** Defaults passed by the readers in the engine, library, cue and controller code. */
namespace Defaults
{
constexpr bool PluginSnapshotConfirm = true;
constexpr bool PluginReplacementConfirm = true;
constexpr bool ShowSaveDialogOnClose = true;
constexpr int MaxTapCount = 4;
constexpr bool RestAudioOnProjectLoad = true;
constexpr int defaultInputPatchCh = -1;
constexpr int defaultOutputPatchCh = -1;
constexpr int defaultMidiPatchCh = -1;
constexpr bool autoSaveEnable = false;
constexpr int autoSaveInterval = 3;
constexpr int autoSaveCount = 3;
constexpr bool renameOSCLearn = true;
constexpr bool forceSnapshots = true;
inline const juce::String defaultGsFilterState { "UnFiltered" };
constexpr bool gsDoBypassWhenNoData = false;
constexpr bool UseMoreThreads = false;
constexpr bool HideToolWindowsWhenInactive = false;

/** The logical processor count minus one, at least one. */
inline int numberOfThreads() { return juce::jmax (1, juce::SystemStats::getNumCpus() - 1); }
} // namespace Defaults
} // namespace SettingsKeys
