/*
 * Builds four buttons that switch the view by triggering application commands, and places them
 * side by side. No click handler is needed here: the command manager carries each click to its
 * command and the command's state back to the button.
 */
#include "ui/shell/topbar/ViewModeBar.h"
#include "look/ColourPalette.h"
#include "ui/look/FlatButton.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"

ViewModeBar::ViewModeBar()
{
    const auto make = [this] (const char* name, const juce::String& text, const juce::String& tooltip,
                              juce::CommandID command) {
        auto button = std::make_unique<FlatButton> (name, text, tooltip);
        button->setColour (juce::TextButton::buttonOnColourId, colourSelectedBlue);
        // The last argument lets JUCE generate the tooltip from the command, in place of the one
        // passed in above.
        button->setCommandToTrigger (&CommandManager::get(), command, true);
        addAndMakeVisible (*button);
        return button;
    };
    chainModeButton = make ("chainModeButton", TRANS ("Chains"), TRANS ("Click to view signal chains"),
                            CommandIDs::viewChains);
    cueListModeButton = make ("cueListModeButton", TRANS ("Cue List"), TRANS ("View fullscreen cue list"),
                              CommandIDs::viewLiveCueList);
    patchGridModeButton = make ("patchGridModeButton", TRANS ("Audio Patch"), TRANS ("View Patch Grid"),
                                CommandIDs::viewPatchGrid);
    wireViewModeButton = make ("wireViewModeButton", TRANS ("Wire"), TRANS ("Wire View"), CommandIDs::viewWire);

    // Runs resized, which uses all four buttons, so this comes last.
    setSize (400, 31);
}

// Defined here because deleting the buttons needs the full FlatButton type, which the header only
// declares.
ViewModeBar::~ViewModeBar() = default;

void ViewModeBar::resized()
{
    // Counted from the right edge.
    const auto w = getWidth(), h = getHeight();
    // At a width of 400 the buttons start at x 320, 240, 160 and 80.
    chainModeButton->setBounds (w - buttonWidth, 0, buttonWidth, h);
    cueListModeButton->setBounds (w - 2 * buttonWidth, 0, buttonWidth, h);
    patchGridModeButton->setBounds (w - 3 * buttonWidth, 0, buttonWidth, h);
    wireViewModeButton->setBounds (w - 4 * buttonWidth, 0, buttonWidth, h);
}
