#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A panel that stands for a part of the user interface still to come: the
    panel background with its component name centred on it.  The classes
    that derive from it keep their final names and constructors, so their
    owners build and lay them out as they will later.  Message thread
    only. */
class PlaceholderPanel : public juce::Component
{
public:
    /** name: the component name, which is also the text shown. */
    explicit PlaceholderPanel (const juce::String& name);

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaceholderPanel)
};
