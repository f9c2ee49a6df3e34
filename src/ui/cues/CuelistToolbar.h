#pragma once

#include "ui/cues/CueListToolFactory.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The tool bar across the top of a cue list view: one CueListToolItem per
    cue type, dragged onto the cue tree to make a cue.  Its owner sets its
    height.  Message thread only. */
class CuelistToolbar : public juce::Toolbar
{
public:
    CuelistToolbar();
    ~CuelistToolbar() override;

private:
    CueListToolFactory factory;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CuelistToolbar)
};
