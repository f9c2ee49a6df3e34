#include "ui/shell/PropertiesPanelBase.h"

#include "look/ColourPalette.h"
#include "ui/commands/CommandManager.h"

PropertiesPanelBase::PropertiesPanelBase (DataModule* dm) : dataModule (dm)
{
    setOpaque (true);
    if (auto* mappings = CommandManager::get().getKeyMappings())
        addKeyListener (mappings);
}

// The key mappings are left registered: a component never calls its key
// listeners after its destruction has begun, and the command manager may be
// gone already at shut-down.
PropertiesPanelBase::~PropertiesPanelBase() = default;

void PropertiesPanelBase::paint (juce::Graphics& g)
{
    g.fillAll (colourPanelBackground);
}
