#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginWindow;

/** The window under a plug-in window's header that holds the plug-in's own
    editor.  It is never scaled by the program's user-interface scale, so
    the editor keeps its natural size; focusing it brings the header up and
    selects the plug-in.  When it moves on its own (by the desktop) the
    header follows it.  Owned by its PluginWindow.  Message thread only. */
class PluginUIWindow : public juce::ResizableWindow
{
public:
    PluginUIWindow (const juce::String& name, PluginWindow& owner);
    ~PluginUIWindow() override;

    float getDesktopScaleFactor() const override { return 1.0f; }
    /** No frame: the window is exactly as large as the editor. */
    juce::BorderSize<int> getBorderThickness() override { return {}; }
    void focusGained (FocusChangeType) override;
    void moved() override;
    void visibilityChanged() override;

private:
    PluginWindow& owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginUIWindow)
};
