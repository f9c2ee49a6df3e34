#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

/** Records where a window's native window stood when it was shown, for
    tests that check a window is placed before it appears: one that is made
    at one place and moved after jumps on the screen, and a person (or a
    tool) that clicks where it appeared misses it.  Listens while it lives. */
class ShownPlaceRecorder : private juce::ComponentListener
{
public:
    explicit ShownPlaceRecorder (juce::Component& windowToWatch) : window (windowToWatch)
    {
        window.addComponentListener (this);
    }

    ~ShownPlaceRecorder() override { window.removeComponentListener (this); }

    /** Where the native window was when it was last shown; empty if it was not. */
    std::optional<juce::Point<int>> shownAt;

private:
    void componentVisibilityChanged (juce::Component& c) override
    {
        if (auto* peer = c.getPeer(); peer != nullptr && c.isVisible())
            shownAt = peer->getBounds().getPosition();
    }

    juce::Component& window;
};
