#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's flat text button: a filled rectangle with a black frame,
    the look-and-feel's button text and an optional small second text
    (cornerText) in the bottom-right corner.  The fill is
    juce::TextButton::buttonColourId, or buttonOnColourId while toggled on,
    as set on the button or its look-and-feel (not inherited from parents),
    a little brighter under the mouse.  Only the left mouse button clicks
    it: subclasses use the right button for their menus.  Message thread
    only. */
class FlatButton : public juce::TextButton
{
public:
    /** With an empty button text the button shows its name. */
    FlatButton (const juce::String& name, const juce::String& buttonText, const juce::String& tooltip);

    /** A second, small text drawn in the bottom-right corner; none when
        empty.  Owners assign it directly. */
    juce::String cornerText;

    void mouseUp (const juce::MouseEvent& event) override;
    void resized() override {}
    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlatButton)
};
