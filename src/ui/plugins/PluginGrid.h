#pragma once

#include "ui/look/GridLayout.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <memory>
#include <optional>

/** Plug-in types as a grid of cells (thumbnail rows of the plug-in chooser
    and its recent column).  A cell shows the picture of the type's editor
    from "Thumbnails/" when there is one, else a box in an accent colour with
    the first letters of the name; below it the name, and in its lower right
    corner a badge of the format.  A click on a cell (the badge and the
    caption included) records its type and broadcasts a change
    (asynchronously).

    The badges are parsed once and drawn by the cells, not copied into
    each: a search over a long list may fill one grid with thousands of
    cells, and opening it must stay within a frame or two.

    Every cell keeps its own copy of its description, so a grid never refers
    into the known-plug-in list, which hands out copies that change with it.
    Cells cannot be dragged.  Message thread only. */
class PluginGrid : public GridLayout,
                   public juce::ChangeBroadcaster
{
public:
    static constexpr juce::uint32 placeholderColour = 0xffffaa62; // accent without the program's look
    static constexpr juce::uint32 backgroundColour = 0xff3b3b3b;

    PluginGrid();
    ~PluginGrid() override;

    /** Appends a cell for the type (the badge chosen by its format name:
        "VST", "VST3" or "AudioUnit"; none for others); the caller lays the grid out afterwards. */
    void addPlugin (const juce::PluginDescription& description);

    /** Marks one cell as the one Return would pick (drawn as under the
        mouse); -1 marks none. */
    void setHighlightedCell (int index);
    int getHighlightedCell() const noexcept { return highlightedCell; }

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

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** One cell. */
    class PluginGridCell : public juce::Component
    {
    public:
        /** With the badge of its format (null for none), which its grid
            keeps. */
        PluginGridCell (const juce::PluginDescription& description, const juce::Drawable* badge);

        const juce::PluginDescription& getDescription() const { return description; }
        const juce::String& getShortName() const { return shortName; }
        juce::Colour getAccentColour() const { return accentColour; }
        const juce::Drawable* getBadge() const { return badge; }
        /** Where the badge is drawn, filled with its proportions kept. */
        juce::Rectangle<float> getBadgeArea() const;
        /** The thumbnail or placeholder above, the name in two lines below. */
        juce::Rectangle<int> getPictureArea() const;
        juce::Rectangle<int> getCaptionArea() const;

        static constexpr int captionHeight = 30;
        static constexpr float captionFontHeight = 13.0f;

        void setHighlighted (bool shouldBeHighlighted);
        bool isHighlighted() const noexcept { return highlighted; }

        void mouseEnter (const juce::MouseEvent&) override { repaint(); }
        void mouseExit (const juce::MouseEvent&) override { repaint(); }
        void paint (juce::Graphics& g) override;

    private:
        juce::PluginDescription description;
        juce::String shortName;
        juce::Colour accentColour;
        const juce::Drawable* badge;
        bool highlighted = false;
        /** The picture's file, looked up at the first paint (three names in
            the thumbnails folder) rather than at every paint; empty when
            there is none.  A grid lives while its row is on screen, so a new
            search or the next opening of the chooser looks again. */
        std::optional<juce::File> thumbnail;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGridCell)
    };

private:
    struct FormatBadges;

    std::optional<juce::PluginDescription> chosenPlugin;
    int highlightedCell = -1;
    juce::SharedResourcePointer<FormatBadges> badges;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PluginGrid)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginGrid)
};
