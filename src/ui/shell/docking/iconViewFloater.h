#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The pop-up that carries a dock panel's content while the panel shows as an
    icon in a collapsed dock area.  It paints its area in the panel colour and
    places the content under an empty 12-pixel strip.  It never owns the
    content: the panel moves its content in and out (DockablePanelComponent).
    Message thread only. */
class iconViewFloater : public juce::Component
{
public:
    explicit iconViewFloater (const juce::String& panelTitle);

    void paint (juce::Graphics&) override;
    void resized() override;

    juce::Component* content = nullptr; // not owned; null unless the panel is in icon view
    juce::String title;                 // the panel's title (kept, not drawn)

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (iconViewFloater)
};
