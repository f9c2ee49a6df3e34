#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A viewport that scrolls together with others: it takes the view x of
    its horizontal source and the view y of its vertical source whenever
    they move, and tells its own listeners (asynchronously) whenever its
    visible area changes.  It moves only when the position differs from its
    own, which ends the echo between viewports linked both ways. */
class LinkedViewport : public juce::Viewport,
                       public juce::ChangeBroadcaster,
                       public juce::ChangeListener
{
public:
    explicit LinkedViewport (const juce::String& name);
    ~LinkedViewport() override;

    /** Either may be null; the viewport listens to both. */
    void setSources (LinkedViewport* horizontal, LinkedViewport* vertical);

    void visibleAreaChanged (const juce::Rectangle<int>& newVisibleArea) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    juce::Component::SafePointer<LinkedViewport> horizontalSource, verticalSource;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkedViewport)
};
