/*
 * Passing false to removeSubItem() leaves the detached row for the caller to delete.
 */
#include "ui/look/TreeItems.h"

namespace TreeItems
{
void detach (juce::TreeViewItem& item)
{
    if (auto* parent = item.getParentItem())
        parent->removeSubItem (item.getIndexInParent(), false);
}
} // namespace TreeItems
