#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class PluginContainer;
class PluginUIWindow;
class PluginWindowMainComp;
class PluginWindowManager;
class ThumbnailTimer;

/** A plug-in window: a frameless header window (this, holding the header
    PluginWindowMainComp with the plug-in's name, type, state buttons and
    meters) and right under it the editor window (PluginUIWindow) with the
    plug-in's own editor.  The two move together; the header is drawn at the
    user-interface scale, the editor window never is.  Clicking or focusing
    either selects the plug-in, and the header is lit while its plug-in is
    selected.  A plug-in without an editor gets an empty 100 x 100 editor
    window.

    Made and deleted only by its view-set item.  Deletion order: the header
    content, the editor, then the editor window (an embedded editor of a
    VST or VST3 plug-in must go before the window it is embedded in).  The
    plug-in is held weakly: one deleted while the window is still open (by
    a cue, a controller or another window, before its item closes the
    window) is touched no more, and getPlugin is null from then on.

    With "PluginWindowsOnTop" off the windows are in floating mode (always
    on top of the program's windows; hiding them while the program is not
    the active application has no form on this desktop); with it on they
    are simply always on top.  Message thread only. */
class PluginWindow : public juce::ResizableWindow,
                     public juce::ChangeListener
{
public:
    PluginWindow (PluginContainer* plugin, PluginWindowManager* manager);
    ~PluginWindow() override;

    PluginContainer* getPlugin() const noexcept { return plugin.get(); }
    PluginUIWindow* getEditorWindow() const noexcept { return uiWindow.get(); }
    PluginWindowMainComp* getHeader() const noexcept { return mainComp.get(); }
    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    bool isFloating() const noexcept { return floating; }

    /** Makes the plug-in the only selected processor. */
    void selectPlugin();

    /** Puts the header right above the editor window after the editor window
        moved by itself. */
    void followEditorWindow();

    /** The editor window's top-left for the header's current position:
        s * (x + 1), s * (y + h + 2) with s the header's scale and h the
        header content's height. */
    juce::Point<int> getEditorWindowPosition() const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override {}
    void paint (juce::Graphics&) override;
    void focusGained (FocusChangeType) override;
    void moved() override;
    void broughtToFront() override;
    void activeWindowStatusChanged() override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    /** The header's fill while its plug-in is selected, and otherwise. */
    static juce::Colour selectedFill();
    static juce::Colour unselectedFill();

private:
    /** Floating mode or plain always-on-top, after "PluginWindowsOnTop". */
    void applyOnTopMode (juce::Component& window);

    juce::WeakReference<PluginContainer> plugin;
    PluginWindowManager* manager;
    std::unique_ptr<PluginWindowMainComp> mainComp;
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    std::unique_ptr<ThumbnailTimer> thumbnailTimer;
    std::unique_ptr<PluginUIWindow> uiWindow;
    bool floating = false;
    bool placing = false; // the two windows are being lined up
    bool raising = false; // the editor window is being brought up with the header

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginWindow)
};
