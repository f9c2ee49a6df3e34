#pragma once

#include "ui/look/GridLayout.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <deque>
#include <optional>

/** Plug-in types as a grid of cells (thumbnail rows of the plug-in chooser
    and its recent column).  A cell shows the picture of the type's editor
    from "Thumbnails/" when there is one, else a box in an accent colour with
    the first letters of the name; below it the name, and in its lower right
    corner a badge of the format.  The cell under the mouse, and the one
    marked for Return, are drawn brighter.  A click on a cell (the badge and
    the caption included) records a copy of its type and broadcasts a
    change (asynchronously); a click between or after the cells chooses
    nothing.

    The cells are no components: the grid paints those that its clip region
    touches and finds the cell under the mouse by its place.  A search over
    a long list may fill one grid with thousands of cells while only a
    screenful is ever seen, so a keystroke must cost little per cell: the
    chooser's rows hand their types over without copies (addPlugins), and
    what a cell shows beyond its type (short name, accent colour, badge,
    thumbnail file) is worked out when it is first painted; the format
    badges are parsed once and shared by all cells.

    The cells sit where GridLayout places cell places (row by row, or column
    by column); the owner sizes the grid to show them all.  A grid never
    refers into the known-plug-in list, which hands out copies that change
    with it: addPlugin keeps a copy, addPlugins refers to types that its
    caller keeps.  Cells cannot be dragged.  Message thread only. */
class PluginGrid : public GridLayout,
                   public juce::ChangeBroadcaster
{
public:
    static constexpr juce::uint32 placeholderColour = 0xffffaa62; // accent without the program's look
    static constexpr juce::uint32 backgroundColour = 0xff3b3b3b;

    class PluginGridCell;

    PluginGrid();
    ~PluginGrid() override;

    /** Appends a cell for a copy of the type (the badge chosen by its
        format name: "VST", "VST3" or "AudioUnit"; none for others). */
    void addPlugin (const juce::PluginDescription& description);

    /** Appends a cell for each of the types, without copying them: the
        caller keeps them, unchanged, for as long as the grid lives. */
    void addPlugins (const juce::Array<const juce::PluginDescription*>& types);

    int getNumCells() const noexcept { return (int) cells.size(); }
    /** Cell index (0 to getNumCells() - 1), in the order added. */
    const PluginGridCell& getCell (int index) const { return cells[(size_t) index]; }
    /** The cell under a point of the grid; -1 where there is none. */
    int getCellAt (juce::Point<int> position) const;

    /** Marks one cell as the one Return would pick (drawn as under the
        mouse); -1 marks none. */
    void setHighlightedCell (int index);
    int getHighlightedCell() const noexcept { return highlightedCell; }
    /** The cell under the mouse; -1 for none. */
    int getHoveredCell() const noexcept { return hoveredCell; }

    /** The type of the cell clicked last; null until a cell was clicked. */
    const juce::PluginDescription* getChosenPlugin() const { return chosenPlugin ? &*chosenPlugin : nullptr; }

    /** The picture shown for a type: the first of these that exists in
        "Thumbnails/": the library's own name (format, hash of the name),
        the identifier string, and the library's name followed by the uid.
        Every name is made a plain file name, so none leads out of the
        folder; an empty file when there is no picture.  Creates nothing. */
    static juce::File findThumbnail (const juce::PluginDescription& description);

    /** The placeholder text: the descriptive name, cut to 5 characters when
        it has 6 or more. */
    static juce::String shortNameOf (const juce::String& descriptiveName);

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    /** Chooses the cell the button went down on. */
    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    /** Laid out again (new cell sizes): the cells move, so all is repainted. */
    void resized() override;

    /** One cell: its type and what it shows, painted by its grid. */
    class PluginGridCell
    {
    public:
        /** For a type that outlives the cell; its grid keeps the badges,
            and its look-and-feel gives the accent colour. */
        PluginGridCell (const juce::PluginDescription& description, const PluginGrid& grid);

        const juce::PluginDescription& getDescription() const noexcept { return description; }
        const juce::String& getShortName() const;
        juce::Colour getAccentColour() const;
        /** The badge of the format; null for none. */
        const juce::Drawable* getBadge() const;

        /** In a cell occupying the area (in the same coordinates): the
            thumbnail or placeholder above, the name in two lines below, and
            where the badge is drawn, filled with its proportions kept. */
        static juce::Rectangle<int> getPictureArea (juce::Rectangle<int> cell);
        static juce::Rectangle<int> getCaptionArea (juce::Rectangle<int> cell);
        static juce::Rectangle<float> getBadgeArea (juce::Rectangle<int> cell);

        static constexpr int captionHeight = 30;
        static constexpr float captionFontHeight = 13.0f;

        /** Paints the cell into the area; lit under the mouse or marked
            for Return. */
        void paint (juce::Graphics& g, juce::Rectangle<int> area, bool lit) const;

    private:
        const juce::PluginDescription& description;
        const PluginGrid& grid;
        /** Worked out at the first paint or question, not for cells never
            seen.  The badge is the grid's.  The picture's file is looked up once (three names in the
            thumbnails folder) rather than at every paint; empty when there
            is none.  A grid lives while its row is on screen, so a new
            search or the next opening of the chooser looks again. */
        mutable std::optional<juce::String> shortName;
        mutable std::optional<juce::Colour> accentColour;
        mutable std::optional<juce::File> thumbnail;
        mutable std::optional<const juce::Drawable*> badge;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGridCell)
    };

private:
    struct FormatBadges;

    /** Repaints the cell's place, when there is such a cell. */
    void repaintCell (int index);
    void setHoveredCell (int index);

    std::deque<PluginGridCell> cells; // no allocation per cell, none moves
    /** The types given to addPlugin, which the cells refer to. */
    std::deque<juce::PluginDescription> copies;
    std::optional<juce::PluginDescription> chosenPlugin;
    int highlightedCell = -1;
    int hoveredCell = -1;
    juce::SharedResourcePointer<FormatBadges> badges;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginGrid)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGrid)
};
