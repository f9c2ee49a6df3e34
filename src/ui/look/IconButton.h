#pragma once

#include "look/HalvendorLookAndFeel.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** The image button of the whole user interface.  It shows one of up to
    three drawings (normal, pressed, toggled on) as a child component over a
    background that it paints itself, in one of three styles:

    - small (either side 30 pixels or less): a filled square with a 1-pixel
      frame, and the button text;
    - framed (both sides above 30 pixels): a rounded rectangle with a darker
      1-pixel rim, and the button text;
    - round (roundStyle set, whatever the size): a disc with a dark outline,
      never any text.

    The background comes from buttonColourId (toggle off) or buttonOnColourId
    (toggle on), looked up through the parent components, brightened while
    the mouse is over or down, darkened while pressed and while the button
    or any ancestor is disabled; a disabled button also shows its image at
    0.4 opacity.  Clicking, toggling, listeners, commands and tooltips are
    juce::Button's.

    Owners assign cornerSize, inset and roundStyle right after construction
    (a round button should also be made non-opaque).  Message thread only. */
class IconButton : public juce::Button
{
public:
    enum ColourIds
    {
        buttonColourId = HalvendorLookAndFeel::iconButtonColourId,
        buttonOnColourId = HalvendorLookAndFeel::iconButtonOnColourId
    };

    IconButton (const juce::String& name, const juce::String& tooltip);
    ~IconButton() override;

    /** Keeps copies of the given drawings (null drops that image) and shows
        the one that fits the button's state at once. */
    void setImages (const juce::Drawable* normal, const juce::Drawable* down, const juce::Drawable* toggledOn);

    /** The drawing shown now (a child of the button), or null. */
    juce::Drawable* getCurrentImage() const noexcept { return currentImage; }

    /** Whether the last layout chose the framed or the round style. */
    bool isFramed() const noexcept { return framed; }

    float cornerSize = 3.0f; // smallest corner radius of the framed style
    float inset = 0.0f;      // widens the image margins and shrinks the disc
    bool roundStyle = false;

    void enablementChanged() override;
    void resized() override;
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;
    void buttonStateChanged() override;

private:
    juce::Drawable* currentImage = nullptr;
    std::unique_ptr<juce::Drawable> normalImage, downImage, toggledOnImage;
    bool framed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconButton)
};
