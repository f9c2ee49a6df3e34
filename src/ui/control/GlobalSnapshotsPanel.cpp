#include "ui/control/GlobalSnapshotsPanel.h"
#include "library/DataModule.h"
#include "ui/look/ColourPalette.h"

GlobalSnapshotsPanel::GlobalSnapshotsPanel (DataModule* module)
    : dataModule (module), snapshotTree (module != nullptr ? module->getGlobalSnapshotList() : nullptr, module)
{
    setOpaque (true);
    snapshotTree.setName ("snapshotTree");
    addAndMakeVisible (snapshotTree);
    setSize (200, 200);
}

GlobalSnapshotsPanel::~GlobalSnapshotsPanel() = default;

void GlobalSnapshotsPanel::paint (juce::Graphics& g)
{
    g.fillAll (colourPanelBackground);
}

void GlobalSnapshotsPanel::resized()
{
    snapshotTree.setBounds (getLocalBounds());
}
