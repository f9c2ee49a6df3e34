/*
 * Lists the attached plug-in's programs without keeping a copy of them: the row count, the names
 * and the program to load are asked of the plug-in at the moment they are needed. Without a
 * plug-in the count is zero, and painting and double clicks do nothing.
 */
#include "ui/plugins/PluginPresetComponent.h"
#include "engine/hosting/PluginContainer.h"
#include "ui/look/RowPainters.h"
#include "ui/plugins/PluginPanelSize.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/commands/CommandManager.h"

namespace
{
constexpr int rowIndent = 3;
} // namespace

PluginPresetComponent::PluginPresetComponent (PluginWindowManager* manager, DataModule* module)
    : PluginEditorBase (*manager, module)
{
    addAndMakeVisible (listBox);
    addKeyListener (CommandManager::get().getKeyMappings());
    setSize (PluginPanelSize::width, PluginPanelSize::height);
    showEmpty();
}

PluginPresetComponent::~PluginPresetComponent()
{
    detachProcessor();
}

void PluginPresetComponent::updateContent()
{
    setEnabled (true);
    listBox.updateContent();
}

void PluginPresetComponent::showEmpty()
{
    setEnabled (false);
    listBox.updateContent();
}

void PluginPresetComponent::resized()
{
    listBox.setBounds (3, 3, getWidth() - 6, getHeight() - 6);
}

int PluginPresetComponent::getNumRows()
{
    return plugin != nullptr ? plugin->getNumPrograms() : 0;
}

void PluginPresetComponent::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isRowSelected)
{
    if (plugin == nullptr)
        return;

    paintListRow (plugin->getProgramName (row), g, width, height, isRowSelected, juce::Colour (0x00000000),
                  juce::Colour (0x00000000), rowIndent);
}

void PluginPresetComponent::listBoxItemDoubleClicked (int row, const juce::MouseEvent&)
{
    // The row is checked against the count as it is now, which may differ from the one the list
    // box last read: with 8 programs, rows 0 to 7 pass and 8 is ignored.
    if (plugin != nullptr && juce::isPositiveAndBelow (row, plugin->getNumPrograms()))
        plugin->setCurrentProgram (row);
}
