#pragma once

#include "ui/shell/docking/DockManager.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>
#include <memory>

/** A dock manager in a window of its own, with four panels: "Audio" (100)
    and "MIDI" (110) docked left, "Navigator" (600) and "Cue Lists" (610)
    docked right, each around a 200 x 150 content.

    The window sits at the top-left of the screen, clear of the screen's
    centre where Xvfb keeps its pointer, so that no real pointer event
    reaches it: the tests drive the mouse themselves by handing events to the
    window peers, as the X event loop does. */
class DockTestRig
{
public:
    DockTestRig();
    ~DockTestRig();

    static juce::Rectangle<int> windowBounds() { return { 20, 20, 800, 480 }; }
    static constexpr int audioId = 100, midiId = 110, navigatorId = 600, cueListsId = 610;

    DockablePanelComponent& panel (int id) const;
    /** Panel ids of an area's list, top first. */
    static std::vector<int> order (const DockAreaComponent& area);

    // The mouse, in screen coordinates.  A press goes to the window under
    // the position (floating panels first); the following drags and the
    // release go to the same window, as X does while a button is held.
    void press (juce::Point<int> screenPos);
    void dragTo (juce::Point<int> screenPos);
    void release (juce::Point<int> screenPos);
    /** A press, drags in steps of at most 5 pixels, and the release. */
    void dragAndRelease (juce::Point<int> from, juce::Point<int> to);
    /** Pumps the message loop until no drag-and-drop of the docking is left. */
    void waitForDragsToEnd();

    /** A point of a panel's title bar, in screen coordinates. */
    static juce::Point<int> titleBarPoint (const DockablePanelComponent& panel, int dx = 60);

    /** Moves the X pointer along with the events sent from now on.  A
        floating panel follows the live pointer (as JUCE's component dragger
        does for windows), not the event positions.  The pointer's own motion
        events are handled only when the test next runs the message loop,
        after the gesture; the pointer goes back where it was at the end. */
    void movePointerWithEvents();

    struct Window : public juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
    };
    Window window;
    std::unique_ptr<DockManager> manager;

private:
    void send (juce::Point<int> screenPos, juce::ModifierKeys mods);
    juce::Component::SafePointer<juce::Component> pressedWindow;
    bool movePointer = false;
    juce::Point<int> pointerAtStart;
    juce::int64 eventTime = 0;
};

/** The fixture of the docking tests: a rig, made when there is a display
    (the tests are skipped otherwise). */
class DockRigTest : public ::testing::Test
{
protected:
    DockRigTest();
    void SetUp() override;

    DockManager& manager() { return *rig->manager; }
    DockablePanelComponent& panel (int id) { return rig->panel (id); }

    std::unique_ptr<DockTestRig> rig;
};
