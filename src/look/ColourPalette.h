#pragma once

#include <juce_graphics/juce_graphics.h>

/*  The program's colours.  Every window is painted from these constants and
    from the accent table of HalvendorLookAndFeel.  Lighter and darker shades
    are derived where they are painted, with juce::Colour::brighter, darker and
    withAlpha, never stored.

    Some constants share a value but not a role (colourDarkGrey and
    colourPanelBackground, colourTickGreen and colourActiveGreen,
    colourAlertPink and colourWarningPink, colourRowSelected and
    colourControlLight): use the one whose role you need.

    They are inline variables, so every source file refers to the same
    objects, and each is initialised before any static object of a file that
    includes this header. */

inline const juce::Colour colourTitleBar           { 0xff464646 }; // window title bars; menu-bar item highlight (brighter 0.1)
inline const juce::Colour colourWhite              { 0xffffffff }; // default text colour of the standard widgets
inline const juce::Colour colourLightGrey          { 0xffb2b2b2 }; // combo-box arrow area; secondary text
inline const juce::Colour colourWindowBackground   { 0xff151515 }; // main window and root component
inline const juce::Colour colourDarkGrey           { 0xff3b3b3b }; // toolbars, dialog and list backgrounds
inline const juce::Colour colourPanelBackground    { 0xff3b3b3b }; // panels, tabs, pages, editors
inline const juce::Colour colourProgressBackground { 0xff202020 }; // progress-bar background
inline const juce::Colour colourHighlightBlue      { 0xff29aae1 }; // hovered scrollbar thumb, label being edited
inline const juce::Colour colourMagenta            { 0xfff300ff }; // marked entries of the plug-in list
inline const juce::Colour colourTickGreen          { 0xff99eb3f }; // ticked boxes, progress bars, status marks
inline const juce::Colour colourInputBlue          { 0xff25a7fc }; // everything that stands for an input
inline const juce::Colour colourOutputOrange       { 0xfffca525 }; // everything that stands for an output
inline const juce::Colour colourPurple             { 0xfff53fd6 }; // connectors and MIDI pins of the wire view
inline const juce::Colour colourAlertPink          { 0xffff097a }; // clip marks; toggled-on colour of some icon buttons
inline const juce::Colour colourActiveGreen        { 0xff99eb3f }; // toggled-on text and icon buttons; lit meter blocks
inline const juce::Colour colourSelectedBlue       { 0xff379bc0 }; // selection and current-item accent
inline const juce::Colour colourWarningPink        { 0xffff097a }; // warnings
inline const juce::Colour colourRowDark            { 0xff212125 }; // combo boxes, lists, trees; unselected table rows
inline const juce::Colour colourRowSelected        { 0xffa9b3c2 }; // selected rows
inline const juce::Colour colourTreeItemBackground { 0xff282828 }; // tree items
inline const juce::Colour colourControlGrey        { 0xff565759 }; // text editor and slider text-box background
inline const juce::Colour colourControlLight       { 0xffa9b3c2 }; // text editor and slider text-box highlight
inline const juce::Colour colourMeterBackground    { 0xff1f1f1f }; // bar meters
