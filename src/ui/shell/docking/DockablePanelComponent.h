#pragma once

#include "ui/shell/docking/iconViewFloater.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class DockAreaComponent;
class DockManager;

/** One tool panel of the main window: a content component under a 22-pixel
    title bar with a roll-up button, a close button and a corner resizer.

    A panel is in one of three placements:
    - floating: a temporary, always-on-top desktop window of its own (a
      floating tool window), moved by dragging its title bar and sized by its
      corner, at least 150 x 60;
    - docked open: a child of its dock area's column, as wide as the column
      and dockHeight high (22 when rolled up);
    - docked as an icon: a 55 x 55 square in a collapsed area; the content
      then lives in the floater, a pop-up that a click on the icon shows
      beside it.
    Visibility (the close button, toggleVisible) and rolling up are separate
    from the placement.

    Dragging a docked panel's title bar (or icon) more than 10 pixels starts a
    drag-and-drop "DOCKPANEL:" + title through its dock area: released over a
    dock area it is reordered or moves to that area (DockAreaComponent),
    released elsewhere it floats with its top-left corner at the mouse.  A
    floating panel released over a dock area's own surface (its header)
    docks there at the mouse's height.

    Panels are made and owned by the dock manager (DockManager::addPanel).
    The panel owns its content, its icon copy, the floater, the resizer and
    the buttons, and deletes the content first.  Being a drag container, the
    panel also runs the drags that start inside its content.  Every panel and
    its floater pass unhandled keys to the command manager's key mappings, so
    application shortcuts work wherever the focus is.  Message thread only. */
class DockablePanelComponent : public juce::Component,
                               public juce::Button::Listener,
                               public juce::DragAndDropContainer
{
public:
    ~DockablePanelComponent() override;

    static constexpr int titleBarHeight = 22;
    static constexpr int iconSize = 55;
    /** Mouse travel in pixels (rounded) from which a docked panel's drag starts. */
    static constexpr int dragThreshold = 11;

    /** The drag description of this panel: "DOCKPANEL:" + title. */
    juce::String getDragDescription() const;

    void setRolledUp (bool shouldBeRolledUp);
    void setIconView (bool shouldShowIcon);
    /** Shows or hides the floater of a docked panel in icon view; showing it
        hides every other floater of the same area. */
    void showIconFloater (bool show);
    /** Leaves the dock area and floats with the top-left corner at the mouse. */
    void floatAtMouse();
    /** floatAtMouse with the mouse at the given screen position (a release
        passes its own position). */
    void floatAt (juce::Point<int> screenPos);
    /** Becomes a floating window at the remembered floating bounds. */
    void makeFloating();
    void relayoutDockArea();
    void toggleVisible();

    juce::Component* getContent() const noexcept { return content.get(); }
    iconViewFloater& getFloater() noexcept { return floater; }
    juce::Button& getRollUpButton() noexcept { return rollUpButton; }
    juce::Button& getCloseButton() noexcept { return closeButton; }
    juce::ResizableCornerComponent& getResizer() noexcept { return *resizer; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void buttonClicked (juce::Button*) override;

    // Read by the dock area and the manager; the area sets docked, dockArea
    // and the floating bounds when it takes the panel in, the layout restore
    // sets the floating bounds and dockHeight.
    const int panelId;
    const juce::String title;
    int floatingX = 0, floatingY = 0, floatingWidth = 0, floatingHeight = 0; // screen coordinates
    int dockHeight = 0;
    bool docked = false;
    bool rolledUp = false;
    bool iconView = false;
    bool dragStarted = false;
    DockAreaComponent* dockArea = nullptr; // not owned; null while floating
    DockManager& dockManager;

private:
    friend class DockManager;
    DockablePanelComponent (DockManager&, juce::Component* content, const juce::Drawable* icon, int panelId,
                            const juce::String& title);

    void putOnDesktop();

    std::unique_ptr<juce::Component> content;
    std::unique_ptr<juce::Drawable> icon;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    std::unique_ptr<juce::ResizableCornerComponent> resizer;
    iconViewFloater floater;
    juce::ImageButton rollUpButton { "rollUpButton" };
    juce::DrawableButton closeButton { "CloseButton", juce::DrawableButton::ImageFitted };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DockablePanelComponent)
};
