#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class PluginContainer;

/** The context menu of a plug-in slot.  The items carry the slot's
    PluginContainer::ContextMenuItem ids, and the slot carries out the pick
    (PluginContainer::performContextMenuItem).  Message thread only. */
class PluginContextMenu
{
public:
    /** Rename, insert before and after (outside a chain only), replace,
        duplicate, remove, show buttons (ticked while the buttons are
        shown). */
    static juce::PopupMenu create (const PluginContainer& slot);

    /** Shows the menu (through the prompt service) and lets the slot carry
        out the chosen item; a dismissed menu does nothing.  Removing or
        replacing the plug-in may delete the slot. */
    static void show (PluginContainer& slot, juce::Component* anchor);
};
