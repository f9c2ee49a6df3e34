#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The application command ids. */
namespace CommandIDs
{
// The main window's project commands.
constexpr juce::CommandID newProject = 0x100010;
constexpr juce::CommandID openProject = 0x100011;
constexpr juce::CommandID saveProject = 0x100012;
constexpr juce::CommandID saveProjectAs = 0x100013;
constexpr juce::CommandID closeProject = 0x100014;
constexpr juce::CommandID exitApplication = 0x100015;
constexpr juce::CommandID renameProject = 0x100016;
constexpr juce::CommandID saveAsTemplate = 0x100017;
} // namespace CommandIDs

/** Fills the short name, description, category and default keys of a
    command; an id it does not know is left as it is. */
void fillCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result);
