#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

/** Helpers shared by the window and painting tests of the user interface. */
namespace UiTestSupport
{
/** Installs a look-and-feel as the default for its lifetime (create it before
    the components it paints, destroy it after them). */
template <typename Look>
struct ScopedDefaultLook
{
    ScopedDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (&look); }
    ~ScopedDefaultLook() { juce::LookAndFeel::setDefaultLookAndFeel (nullptr); }
    Look look;
};

/** An opaque picture of w x h pixels, cleared to a background and painted by fn. */
juce::Image paintImage (int w, int h, const std::function<void (juce::Graphics&)>& fn,
                        juce::Colour background = juce::Colour (0xff808080));

/** True when the two colours differ by at most tolerance in each channel. */
bool near (juce::Colour a, juce::Colour b, int tolerance = 1);

/** A readable "0xffrrggbb" for failure messages. */
std::string hex (juce::Colour c);

/** Expects the pixel at (x, y) to be the colour (within tolerance). */
::testing::AssertionResult pixelIs (const juce::Image& image, int x, int y, juce::Colour expected,
                                    int tolerance = 1);

/** The number of pixels in the area whose colour is near the given one. */
int countPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 1);

/** What the X server shows in a screen area (needs a display). */
juce::Image grabScreen (juce::Rectangle<int> area);

/** Pumps the message loop and grabs the component's screen area until the
    check accepts the picture or the time is up; returns the last grab. */
juce::Image grabWhen (juce::Component& component, const std::function<bool (const juce::Image&)>& check,
                      int timeoutMs = 5000);

/** A mouse event on the component at the position (in its coordinates), with
    the modifiers (the left button by default) and the number of clicks. */
juce::MouseEvent mouseEventAt (juce::Component& component, juce::Point<float> position,
                               juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                               int clicks = 1);

/** Gives the X keyboard focus to the window of a component on the desktop
    (asking again until the window is mapped and has it), as the program's
    window has it on stage: JUCE counts the program as in the foreground
    only then, and a pop-up menu of a program in the background closes
    itself at its first look at the pointer, some 50 ms after it opens.
    False when the window never got the focus. */
bool focusWindow (juce::Component& window);

/** Saves a picture as PNG in the test artefact folder; returns the file. */
juce::File saveArtefact (const juce::Image& image, const juce::String& fileName);

/** True when the text, in the font, shows whole in the area: the area is
    at least a line high, every word fits its width unsquashed and the
    words wrap into no more lines than the area's height holds (one line
    when it holds less than two). */
bool textFits (const juce::Font& font, const juce::String& text, juce::Rectangle<float> area);

/** The labels and toggle buttons under root, shown on the screen or not,
    whose text does not show whole in the part of them that their parents
    leave visible (as textFits, in the look-and-feel's text area of each);
    one line per control: its name, its text and the area it has. */
juce::StringArray findCutTexts (juce::Component& root);
} // namespace UiTestSupport
