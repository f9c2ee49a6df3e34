/*
 * Fills a grid with recently used plug-in types and closes the box around it once one is chosen.
 * The constructor looks up the manager's recent ids in the known list and skips those without a
 * type there. resized() then sizes the cells, and a change message from the grid reaches
 * changeListenerCallback(), which ends the modal state.
 */
#include "ui/plugins/RecentPluginsComp.h"
#include "library/plugins/PluginManager.h"

RecentPluginsComp::RecentPluginsComp (PluginManager* manager)
    : pluginManager (manager)
{
    grid.setName ("plugList");
    grid.setComponentID ("plugList");
    addAndMakeVisible (grid);

    label.setName ("recentLabel");
    label.setComponentID ("recentLabel");
    label.setText (TRANS ("Recent:"), juce::dontSendNotification);
    label.setFont (juce::Font (18.0f, juce::Font::plain));
    label.setJustificationType (juce::Justification::centredLeft);
    label.setEditable (false, false, false);
    label.setColour (juce::Label::textColourId, juce::Colours::white);
    label.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    label.setColour (juce::TextEditor::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (label);

    if (pluginManager != nullptr)
        for (const auto& id : pluginManager->getRecentPlugins())
            if (auto type = pluginManager->getKnownList().getTypeForIdentifierString (id))
                grid.addPlugin (*type);

    grid.addChangeListener (this);
    // Comes last because it runs resized() at once, which lays out the cells added above.
    setSize (600, 400);
}

RecentPluginsComp::~RecentPluginsComp() { grid.removeChangeListener (this); }

void RecentPluginsComp::paint (juce::Graphics& g) { g.fillAll (juce::Colour (0xff313131)); }

void RecentPluginsComp::resized()
{
    const int w = getWidth();
    const int h = getHeight();

    grid.setBounds (1, 22, w - 2, h - 23);
    // At 600 by 400 this is min (370 / 5, 592) = 74. Below a height of 35 it is 0 or less and the
    // previous cell height stays.
    const int rowHeight = juce::jmin ((h - 30) / 5, w - 8);
    if (rowHeight > 0)
        grid.cellHeight = rowHeight;

    label.setBounds (1, 0, 150, 24);

    grid.cellWidth = grid.getWidth() - 2;
    // setBounds() above lays the grid out with the old cell sizes, and only if its size changed,
    // so it is laid out again here.
    grid.resized();
}

void RecentPluginsComp::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->exitModalState (0);
}
