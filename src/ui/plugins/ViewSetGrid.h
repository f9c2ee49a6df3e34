#pragma once

#include "ui/look/GridLayout.h"
#include "ui/plugins/ViewSetGridButton.h"

class PluginWindowManager;

/** The pop-up grid of all view sets, one button per set in cells of
    96 x 42, row by row: a click recalls the set, a right click offers
    rename, clone and delete, and dragging a button onto another moves its
    view set there.  It does not follow the manager; it refreshes itself
    after its own actions.  Shown in a call-out box by the view-set bar.
    Message thread only. */
class ViewSetGrid : public GridLayout,
                    public juce::Button::Listener
{
public:
    explicit ViewSetGrid (PluginWindowManager& manager);
    ~ViewSetGrid() override;

    static constexpr int gridCellWidth = 96;
    static constexpr int gridCellHeight = 42;

    /** One button per view set, named and numbered, then the states. */
    void updateButtons();
    /** Names again; only the active set's button on. */
    void updateButtonStates();

    int getNumButtons() const noexcept { return buttons.size(); }
    ViewSetGridButton* getButton (int index) const noexcept { return buttons[index]; }

    void mouseUp (const juce::MouseEvent&) override;
    void itemMoved (int from, int to) override;
    void buttonClicked (juce::Button*) override;

    enum MenuItem
    {
        renameItem = 1,
        cloneItem = 2,
        deleteItem = 3
    };

private:
    PluginWindowManager& manager;
    juce::OwnedArray<ViewSetGridButton> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSetGrid)
};
