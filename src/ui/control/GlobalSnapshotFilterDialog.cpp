/*
 * Wraps the filter editor in a window that is shown and hidden but not rebuilt, so the editor
 * keeps its state between uses. The close button and the loss of focus both end in hide, which
 * undoes what show did.
 */
#include "ui/control/GlobalSnapshotFilterDialog.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "look/ColourPalette.h"

GlobalSnapshotFilterDialog::GlobalSnapshotFilterDialog (DataModule* dataModule)
    : juce::DialogWindow ("Global Snapshot Filter", colourDarkGrey, true, false), editor (dataModule)
{
    setName ("Global Snapshot Filter");
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    setUsingNativeTitleBar (false);
    // The editor is a member, so the window must not delete it; the true makes the window take its
    // size from the editor.
    setContentNonOwned (&editor, true);
    setResizable (false, false);
}

GlobalSnapshotFilterDialog::~GlobalSnapshotFilterDialog()
{
    // Members are destroyed before the base class, so the window lets go of the editor while it
    // still exists.
    clearContentComponent();
}

void GlobalSnapshotFilterDialog::show()
{
    // A window on the desktop keeps a repaint timer of its own running: the
    // dialog is there only while it is shown.
    if (! isOnDesktop())
        addToDesktop();
    setVisible (true);
}

void GlobalSnapshotFilterDialog::hide()
{
    setVisible (false);
    if (isOnDesktop())
        removeFromDesktop();
}

void GlobalSnapshotFilterDialog::closeButtonPressed()
{
    hide();
}

void GlobalSnapshotFilterDialog::activeWindowStatusChanged()
{
    juce::DialogWindow::activeWindowStatusChanged();
    // The visibility test ignores focus changes that arrive when the dialog is already hidden.
    if (! isActiveWindow() && isVisible() && ProgramSettings::get().getBoolValue (SettingsKeys::HideToolWindowsWhenInactive,
                                                                                 SettingsKeys::Defaults::HideToolWindowsWhenInactive))
        hide();
}
