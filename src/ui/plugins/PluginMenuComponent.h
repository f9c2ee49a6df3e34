#pragma once

#include "ui/plugins/PluginListTree.h"
#include "ui/plugins/RecentPluginsComp.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class PluginManager;

/** The plug-in chooser: a search field, "Sort by:" (Folder, Name,
    Category, Vendor) and "Show as:" (Text, Thumbnails) over the tree of
    known plug-in types, with the recently used ones in a column on the
    right.  It runs in a modal call-out box and never loads a plug-in: its
    caller asks getChosenPlugin afterwards (see choose).

    A type is picked by a click on its row, by Return on the selected row
    (the search selects the first match, the arrow keys move the
    selection), or by a click on a thumbnail or on a recent type.  Closing
    the box with Escape or by a click outside picks nothing.

    The sort and view are kept in the settings "PluginMenuSortType" and
    "PluginMenuViewType" (item indexes; by default thumbnails sorted by
    name).  Message thread only. */
class PluginMenuComponent : public juce::Component,
                            public juce::ComponentListener,
                            public juce::ComboBox::Listener,
                            private juce::KeyListener
{
public:
    static constexpr int defaultSortIndex = 1; // Name
    static constexpr int defaultViewIndex = 1; // Thumbnails

    explicit PluginMenuComponent (PluginManager* manager);
    ~PluginMenuComponent() override;

    /** The type picked while the box ran (a copy owned by the chooser);
        null when the box was closed without a pick. */
    const juce::PluginDescription* getChosenPlugin() const;

    /** Shows a chooser of the given size in a modal call-out box at the
        screen area (through the prompt service) and returns a copy of the
        picked type, or null. */
    static std::unique_ptr<juce::PluginDescription> choose (PluginManager& manager, juce::Rectangle<int> screenArea,
                                                            juce::Point<int> size);

    PluginListTree& getTree() noexcept { return tree; }
    juce::TextEditor& getSearchField() noexcept { return searchField; }
    juce::ComboBox& getSortSelector() noexcept { return sortSelector; }
    juce::ComboBox& getViewSelector() noexcept { return viewSelector; }
    RecentPluginsComp& getRecentRow() noexcept { return recentRow; }

    void visibilityChanged() override {}
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    /** The size the chooser asks for: 600 x 600. */
    virtual void getPreferredSize (int& width, int& height);
    void comboBoxChanged (juce::ComboBox* comboBox) override;

private:
    bool keyPressed (const juce::KeyPress& key, juce::Component* origin) override;

    PluginListTree tree;
    juce::TextEditor searchField;
    juce::Label sortLabel;
    RecentPluginsComp recentRow;
    juce::ComboBox sortSelector;
    juce::Label viewLabel;
    juce::ComboBox viewSelector;
    juce::Component::SafePointer<juce::Component> watchedParent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginMenuComponent)
};
