#pragma once

#include "ui/look/FlatButton.h"

/** A button of the view-set grid: it knows its view set by id and starts a
    "GridDrag" drag in the grid, which reorders the view sets.  Message
    thread only. */
class ViewSetGridButton : public FlatButton
{
public:
    explicit ViewSetGridButton (int viewSetId);

    const int viewSetId;

    void mouseDrag (const juce::MouseEvent&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ViewSetGridButton)
};
