#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Steps on the rows of a juce::TreeView that several trees share. */
namespace TreeItems
{
/** Takes the row out of its parent without deleting it; a row without a
    parent is left as it is. */
void detach (juce::TreeViewItem& item);
} // namespace TreeItems
