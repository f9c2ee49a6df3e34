/*
 * Shows processors as list rows and lets clicks and two buttons edit the MIDI mute entries of one
 * cue. No mute state is kept here: a row number is turned into a processor on demand, the
 * processor's id looks up the cue's entry, and that entry decides the row's colours. Clicks reach
 * the cue through the same lookup, so painting and editing rely on the same row order. When the
 * cue is gone or of another type, the list is empty and clicks and buttons do nothing.
 */
#include "ui/cues/MidiMuteCueEditor.h"

#include "cues/actions/MidiMuteCue.h"
#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/hosting/PluginContainer.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "ui/cues/ProcessorCueEditorParts.h"
#include "look/ColourPalette.h"
#include "ui/look/RowPainters.h"

MidiMuteCueEditor::MidiMuteCueEditor (Cue& c, DataModule& dm) : CueEditorContentBase (c, dm)
{
    listBox.setComponentID ("listBox");
    addAndMakeVisible (listBox);

    btnClear.setButtonText ("Clear All");
    btnClear.setTooltip ("Un-mute All");
    btnAll.setButtonText ("Mute All");
    btnAll.setTooltip ("Midi-Mute All Plugins");
    for (auto* button : { &btnClear, &btnAll })
    {
        button->setComponentID (button->getName());
        addAndMakeVisible (button);
        button->addListener (this);
    }

    ProcessorCueEditorParts::setUpLabel (mutedLabel);
    ProcessorCueEditorParts::setUpLabel (notMutedLabel);
    notMutedLabel.setJustificationType (juce::Justification::centredRight);
    addAndMakeVisible (mutedLabel);
    addAndMakeVisible (notMutedLabel);

    listBox.setModel (this);
    setSize (600, 400);
}

MidiMuteCueEditor::~MidiMuteCueEditor()
{
    // The list box holds a plain pointer to its model, which is this page, so it is cleared before
    // the page is taken apart.
    listBox.setModel (nullptr);
}

MidiMuteCue* MidiMuteCueEditor::getMuteCue() const
{
    return dynamic_cast<MidiMuteCue*> (getCue());
}

int MidiMuteCueEditor::getNumPlugins() const
{
    return getDataModule().getPluginManager().getLoadedPlugins().size();
}

int MidiMuteCueEditor::getNumChains() const
{
    auto* core = getDataModule().getAudioCore();
    return core != nullptr ? core->getChainManager().getNumChains() : 0;
}

// Plug-ins come first and chains follow, so the plug-in count is subtracted to get the chain
// index. With 3 plug-ins and 2 chains, rows 0 to 2 are plug-ins, row 3 is chain 0 and row 4 is
// chain 1. getNumRows() must add up the same two counts.
VrProcessorBase* MidiMuteCueEditor::getProcessorForRow (int row) const
{
    if (row < 0)
        return nullptr;

    const int plugins = getNumPlugins();
    if (row < plugins)
        return getDataModule().getPluginManager().getLoadedPlugins()[row];

    if (auto* core = getDataModule().getAudioCore())
        return core->getChainManager().getChain (row - plugins);

    return nullptr;
}

void MidiMuteCueEditor::refreshFromCue()
{
    listBox.updateContent();
    listBox.repaint();
}

int MidiMuteCueEditor::getNumRows()
{
    return getMuteCue() != nullptr ? getNumPlugins() + getNumChains() : 0;
}

void MidiMuteCueEditor::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    auto* cue = getMuteCue();
    // The processor is looked up only when there is a cue, so the single null test below covers
    // both pointers.
    auto* processor = cue != nullptr ? getProcessorForRow (row) : nullptr;
    if (processor == nullptr)
        return;

    const int id = processor->getProcessorId();
    // A processor without an entry passes these fully transparent colours on to paintListRow().
    auto background = juce::Colour (0x00000000), text = juce::Colour (0x00000000);

    if (cue->hasEntry (id))
    {
        background = cue->getMidiMute (id) ? colourAlertPink : colourActiveGreen;
        text = juce::Colours::black;
    }

    paintListRow (processor->getName(), g, width, height, false, background, text, 3);
}

void MidiMuteCueEditor::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    auto* cue = getMuteCue();
    auto* processor = cue != nullptr ? getProcessorForRow (row) : nullptr;
    if (processor == nullptr)
        return;

    const int id = processor->getProcessorId();

    // Left alone -> muted -> un-muted -> left alone.
    if (! cue->hasEntry (id))
        cue->setMidiMute (id, true, true);
    else if (cue->getMidiMute (id))
        cue->setMidiMute (id, false, true);
    else
        cue->removeEntry (id, true);

    listBox.repaintRow (row);
}

void MidiMuteCueEditor::buttonClicked (juce::Button* button)
{
    auto* cue = getMuteCue();
    if (cue == nullptr)
        return;

    if (button == &btnClear)
    {
        cue->clearEntries (true);
    }
    else if (button == &btnAll)
    {
        for (int row = 0; row < getNumPlugins() + getNumChains(); ++row)
            if (auto* processor = getProcessorForRow (row))
                cue->setMidiMute (processor->getProcessorId(), true, true);
    }
}

// Draws the legend squares for the two labels. The positions are fixed, so they must move together
// with the label bounds in resized().
void MidiMuteCueEditor::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xffff005c));
    g.fillRect (55, 6, 12, 12);
    g.setColour (juce::Colour (0xff86ed56));
    g.fillRect (172, 6, 12, 12);
}

void MidiMuteCueEditor::resized()
{
    const int w = getWidth();
    mutedLabel.setBounds (3, -1, 72, 24);
    notMutedLabel.setBounds (86, -1, 88, 24);
    btnClear.setBounds (w - 182, 0, 86, 24);
    btnAll.setBounds (w - 89, 0, 86, 24);
    listBox.setBounds (0, 30, w, getHeight() - 30);
}
