#pragma once

#include "ui/look/IconButton.h"
#include "ui/pages/ChainUiComp.h"
#include <juce_gui_basics/juce_gui_basics.h>

class ChainManager;
class DataModule;
class PluginWindowManager;
class ProcessorChain;

/** The column of chain rows on the chains page, one row per chain in the
    chains' view order, 115 pixels high at a pitch of 119, with the round
    add-chain button ("addChainButton", the command addNewChain) in the
    free slot below the last row.

    At every broadcast of the chain manager it makes the row count equal to
    the chain count (new rows at the end, surplus ones taken from the
    front) and points row i at the chain whose view order index is i; a
    chain whose index is out of range is not shown.  Message thread
    only. */
class ChainsContainer : public juce::Component,
                        public juce::ChangeListener
{
public:
    ChainsContainer (ChainManager* chainManager, DataModule* dataModule, PluginWindowManager* windowManager);
    ~ChainsContainer() override;

    /** Moves the chain's row to newIndex (out of range: the last row),
        numbers every chain's view order by its row, lays the rows out and
        tells the chain's listeners that the chain order changed.  Nothing
        for a chain without a row. */
    void moveChain (ProcessorChain* chain, int newIndex);

    /** The row that shows the chain, or null. */
    ChainUiComp* findRowFor (const ProcessorChain* chain) const;

    int getNumRows() const noexcept { return rows.size(); }
    ChainUiComp* getRow (int index) const noexcept { return rows[index]; }

    static constexpr int rowHeight = 115;
    static constexpr int rowPitch = rowHeight + 4;
    static constexpr int addChainButtonSize = 34;

    void paint (juce::Graphics&) override;
    void resized() override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    IconButton addChainButton;

private:
    ChainManager* chainManager;
    DataModule* dataModule;
    PluginWindowManager* windowManager;
    juce::OwnedArray<ChainUiComp> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChainsContainer)
};
