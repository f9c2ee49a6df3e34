#include "ui/control/GlobalSnapshotFilterDialog.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "ui/look/ColourPalette.h"

GlobalSnapshotFilterDialog::GlobalSnapshotFilterDialog (DataModule* dataModule)
    : juce::DialogWindow ("Global Snapshot Filter", colourDarkGrey, true, true), editor (dataModule)
{
    setName ("Global Snapshot Filter");
    setTitleBarButtonsRequired (juce::DocumentWindow::closeButton, false);
    setUsingNativeTitleBar (false);
    setContentNonOwned (&editor, true);
    setResizable (false, false);
}

GlobalSnapshotFilterDialog::~GlobalSnapshotFilterDialog()
{
    clearContentComponent();
}

void GlobalSnapshotFilterDialog::closeButtonPressed()
{
    setVisible (false);
}

void GlobalSnapshotFilterDialog::activeWindowStatusChanged()
{
    juce::DialogWindow::activeWindowStatusChanged();
    if (! isActiveWindow() && isVisible() && ProgramSettings::get().getBoolValue (SettingsKeys::HideToolWindowsWhenInactive,
                                                                                 SettingsKeys::Defaults::HideToolWindowsWhenInactive))
        setVisible (false);
}
