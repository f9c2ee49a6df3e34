#pragma once

#include "ui/shell/docking/DockAreaComponent.h"
#include "ui/shell/docking/DockablePanelComponent.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The docking container that fills the main window under the view bar: the
    left and the right dock area, a top bar over the middle column and the
    centre component between the areas.  It makes and owns every dock panel,
    docks panels on a side, and writes the arrangement of all panels into the
    dock layout tree, from which it restores it.

    The dock layout tree (its own type is the caller's, "DockablePanelLayout"
    in a workspace) holds, in this order: one "dockablePanel" child per panel
    in creation order, with the properties "ID", "docked", "rolledUp",
    "iconView", "Width", "Height", "xPos", "yPos", "dockHeight", "floatingX",
    "floatingY", "floatingHeight", "floatingWidth", "Visible" and "dockPos";
    then "LeftArea" and "RightArea", each holding its area's "PanelOrder" and
    "DockAreaExpanded" (DockAreaComponent::saveState).  "iconView" is written
    for readers but never read back: icon view follows the area.

    A floating panel is a window of its own, not a child of the manager,
    which still owns it and stores its screen bounds.  The centre component
    and the top bar belong to the owner.  Message thread only. */
class DockManager : public juce::Component
{
public:
    DockManager();
    ~DockManager() override;

    /** Makes a panel around the content (the panel takes the content and
        copies the icon; null content gives a plain component named after the
        title) and appends it to the panel list.  It is neither docked nor a
        child of the manager yet. */
    DockablePanelComponent* addPanel (juce::Component* content, const juce::Drawable* icon, int panelId,
                                      const juce::String& title);

    /** Side 0 docks the panel in the left area, side 1 in the right one;
        other sides do nothing. */
    void dockPanel (DockablePanelComponent*, int side);

    /** Shows the component between the areas (not owned; null shows none). */
    void setCentreComponent (juce::Component*);
    juce::Component* getCentreComponent() const noexcept { return centreComponent; }

    /** Appends the dock layout tree's children to out (nothing is removed). */
    void saveLayout (juce::ValueTree& out) const;
    /** Restores the panels and the areas from a dock layout tree; panels
        without an entry keep their placement.  Makes and deletes no panel. */
    void restoreLayout (const juce::ValueTree& in);

    /** The first panel with the id, or null. */
    DockablePanelComponent* findPanel (int panelId) const;

    /** The screen bounds a floating panel's stored bounds come back at: fitted
        into the union of the displays so that the whole window, or at least
        its title bar, is on a screen. */
    static juce::Rectangle<int> fitOnDisplays (juce::Rectangle<int> stored, juce::Rectangle<int> displays);

    void resized() override;

    DockAreaComponent leftArea { 0 };
    DockAreaComponent rightArea { 1 };
    juce::Component* topBar = nullptr; // not owned; the owner adds it as a child
    juce::OwnedArray<DockablePanelComponent> panels;

private:
    int areaWidth (const DockAreaComponent&) const;

    juce::Component* centreComponent = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DockManager)
};
