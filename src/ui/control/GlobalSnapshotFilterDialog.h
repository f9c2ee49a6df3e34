#pragma once

#include "ui/control/GlobalSnapshotFilterEditor.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The window "Global Snapshot Filter" around the filter editor.  It is
    built once with the snapshot tree and only shown and hidden (it is on
    the desktop only while shown, as a desktop window ticks a repaint timer
    of its own): the close
    button and the escape key hide it, and, when the program setting
    "HideToolWindowsWhenInactive" is on, so does losing the focus (off by
    default: without a window manager the focus wanders off at once).
    Message thread only. */
class GlobalSnapshotFilterDialog : public juce::DialogWindow
{
public:
    explicit GlobalSnapshotFilterDialog (DataModule* dataModule);
    ~GlobalSnapshotFilterDialog() override;

    GlobalSnapshotFilterEditor& getEditor() noexcept { return editor; }

    /** Puts the dialog on the desktop and shows it; hide takes it off again. */
    void show();
    void hide();

    void closeButtonPressed() override;
    void activeWindowStatusChanged() override;

private:
    GlobalSnapshotFilterEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSnapshotFilterDialog)
};
