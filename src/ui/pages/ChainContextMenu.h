#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ChainManager;
class ProcessorChain;

/** The context menu of a chain.  The items carry the chain manager's
    ChainManager::ChainMenuItem ids, and the chain manager carries out the
    pick (ChainManager::performChainMenuItem).  Message thread only. */
class ChainContextMenu
{
public:
    /** "Settings", "Remove Chain", "Duplicate Chain", "Save Chain To File",
        "Load From File". */
    static juce::PopupMenu create();

    /** Shows the menu (through the prompt service) and lets the chain
        manager carry out the chosen item; a dismissed menu does nothing.
        Removing the chain deletes it. */
    static void show (ChainManager& chains, ProcessorChain* chain);
};
