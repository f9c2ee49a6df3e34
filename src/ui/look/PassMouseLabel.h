#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A name caption that lets the box it sits on take the mouse: presses,
    drags, moves and releases go to its parent's parent (or, with
    forwardToGrandparent off, to its parent), so that clicking and dragging
    on the caption acts on the box.  Double clicks, enter, exit and the
    wheel stay the label's own.  Without the component it forwards to, the
    label ignores those events.  Message thread only. */
class PassMouseLabel : public juce::Label
{
public:
    PassMouseLabel (const juce::String& componentName = {}, const juce::String& labelText = {});

    bool forwardToGrandparent = true;

    void mouseMove (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    /** The component that gets the events, or null when it is missing. */
    juce::Component* getTarget() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PassMouseLabel)
};
