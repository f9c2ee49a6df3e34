/*
 * Builds a header window and a separate desktop window for the plug-in's editor, and keeps the two
 * together: moving either one places the other, and raising the header raises the editor window.
 * The placing and raising flags stop these callbacks from answering each other. Clicks and focus
 * make the plug-in the only item in the manager's selection, whose change message repaints the
 * header. Setup and teardown depend on their order, since both windows show components they do not
 * own.
 */
#include "ui/plugins/PluginWindow.h"
#include "base/ProgramSettings.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/SettingsKeys.h"
#include "library/DataModule.h"
#include "look/ColourPalette.h"
#include "ui/plugins/PluginUIWindow.h"
#include "ui/plugins/PluginWindowMainComp.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/ThumbnailTimer.h"
#include "ui/commands/CommandManager.h"

namespace
{
/** The empty editor window of a plug-in without an editor. */
constexpr int emptyEditorSize = 100;
} // namespace

PluginWindow::PluginWindow (PluginContainer* p, PluginWindowManager* m)
    : juce::ResizableWindow (p->getName(), false), plugin (p), manager (m)
{
    addToDesktop (getDesktopWindowStyleFlags());

    uiWindow = std::make_unique<PluginUIWindow> (plugin->getName() + "UI", *this);
    applyOnTopMode (*uiWindow);
    uiWindow->addKeyListener (CommandManager::get().getKeyMappings());
    uiWindow->setOpaque (true);
    uiWindow->setBounds (uiWindow->getX(), uiWindow->getY(), emptyEditorSize, emptyEditorSize);

    // The editor is the hosted plug-in's, so that its active editor is the
    // one the thumbnail capture finds.  An editor that is already active
    // belongs to another window: this one stays empty rather than own it too.
    if (auto* instance = plugin->getPlugin())
        if (instance->getActiveEditor() == nullptr && instance->hasEditor())
            editor.reset (instance->createEditorIfNeeded());
    // The true makes the window take the editor's size, so the 100 by 100 set above remains only
    // without an editor. The editor stays owned by this object.
    if (editor != nullptr)
        uiWindow->setContentNonOwned (editor.get(), true);
    uiWindow->setVisible (true);

    mainComp = std::make_unique<PluginWindowMainComp> (uiWindow.get(), plugin, manager,
                                                       DataModule::fromHost (plugin->getOwner()));
    manager->pluginSelection.addChangeListener (this);
    setContentNonOwned (mainComp.get(), true);
    mainComp->updateSize();

    addKeyListener (CommandManager::get().getKeyMappings());

    thumbnailTimer = std::make_unique<ThumbnailTimer> (plugin);
    thumbnailTimer->startTimer (ThumbnailTimer::delayMs);

    // An opaque component must cover its whole area, which paint does by filling it in both of its
    // branches.
    setOpaque (true);
    applyOnTopMode (*this);
}

PluginWindow::~PluginWindow()
{
    // The listener goes first, so that no selection message reaches a window being torn down. The
    // main component was given a pointer to the editor window and is deleted before it.
    manager->pluginSelection.removeChangeListener (this);
    clearContentComponent();
    mainComp.reset();
    if (uiWindow != nullptr)
        uiWindow->clearContentComponent();
    // JUCE requires an editor to be deleted before its processor, so this window must be gone
    // before the plug-in instance is.
    editor.reset();
    uiWindow.reset();
    thumbnailTimer.reset();
}

void PluginWindow::applyOnTopMode (juce::Component& window)
{
    window.setAlwaysOnTop (true);
    floating = ! ProgramSettings::get().getBoolValue (SettingsKeys::PluginWindowsOnTop, false);
    // A window has a peer only once it is on the desktop, so this must run after addToDesktop,
    // which the editor window calls in its own constructor.
    if (floating)
        if (auto* peer = window.getPeer())
            peer->setAlwaysOnTop (true);
}

//==============================================================================
void PluginWindow::selectPlugin()
{
    if (auto* p = plugin.get())
        manager->pluginSelection.selectOnly (p);
}

void PluginWindow::mouseDown (const juce::MouseEvent& e)
{
    juce::ResizableWindow::mouseDown (e);
    selectPlugin();
}

void PluginWindow::mouseUp (const juce::MouseEvent& e)
{
    juce::ResizableWindow::mouseUp (e);
}

void PluginWindow::focusGained (FocusChangeType)
{
    selectPlugin();
}

juce::Colour PluginWindow::selectedFill() { return colourPanelBackground.brighter (0.19f); }
juce::Colour PluginWindow::unselectedFill() { return colourPanelBackground.darker (0.05f); }

void PluginWindow::paint (juce::Graphics& g)
{
    if (plugin != nullptr && plugin->isSelected())
    {
        g.fillAll (selectedFill());
        g.setColour (colourHighlightBlue);
        g.drawRect (getLocalBounds(), 1);
    }
    else
    {
        g.fillAll (unselectedFill());
    }
}

void PluginWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    repaint();
}

void PluginWindow::broughtToFront()
{
    // While a modal component of this header is up (its name being edited),
    // raising the editor window raises the modal component's window again,
    // which is this one: that comes back here, and goes no further.
    if (uiWindow == nullptr || raising)
        return;
    const juce::ScopedValueSetter<bool> guard (raising, true);
    uiWindow->toFront (false);
}

//==============================================================================
juce::Point<int> PluginWindow::getEditorWindowPosition() const
{
    // The editor window is never scaled but this one is, so positions are multiplied by the scale.
    // At scale 1.5 with the header 30 high, a window at (100, 40) puts the editor at (151, 108),
    // from 1.5 times 101 and 72, fractions cut off.
    const float s = getDesktopScaleFactor();
    const int h = mainComp != nullptr ? mainComp->getHeaderHeight() : 0;
    return { (int) (s * (float) (getX() + 1)), (int) (s * (float) (getY() + h + 2)) };
}

void PluginWindow::moved()
{
    juce::ResizableWindow::moved();
    if (uiWindow == nullptr || mainComp == nullptr || placing)
        return;
    // Placing the editor window makes it report its own move to followEditorWindow, which returns
    // at once while this flag is set.
    const juce::ScopedValueSetter<bool> guard (placing, true);
    uiWindow->setTopLeftPosition (getEditorWindowPosition());
}

void PluginWindow::followEditorWindow()
{
    if (uiWindow == nullptr || mainComp == nullptr || placing)
        return;
    const juce::ScopedValueSetter<bool> guard (placing, true);
    const float s = getDesktopScaleFactor();
    const int h = mainComp->getHeaderHeight();
    // The reverse of getEditorWindowPosition, rounded to undo the cut fraction: at scale 1.5 with
    // a header of 30, (151, 108) gives 101 - 1 and 72 - 30 - 2, which is (100, 40) again.
    setTopLeftPosition (juce::roundToInt ((float) uiWindow->getX() / s) - 1,
                        juce::roundToInt ((float) uiWindow->getY() / s) - h - 2);
}
