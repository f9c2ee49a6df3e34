#pragma once

#include "ui/plugins/PluginEditorBase.h"

class DataModule;
class PluginWindowManager;

/** The content of the "Plugin Presets" dock panel: the programs of the
    selected plug-in, read from the plug-in whenever a row is painted; a
    double click loads the program.  Chains and other processors show the
    empty state.  Message thread only. */
class PluginPresetComponent : public PluginEditorBase,
                              public juce::Component,
                              public juce::ListBoxModel
{
public:
    PluginPresetComponent (PluginWindowManager* windowManager, DataModule* dataModule);
    ~PluginPresetComponent() override;

    void updateContent() override;
    void showEmpty() override;
    void processorAttached() override {}
    void processorDetached() override {}

    void paint (juce::Graphics&) override {}
    void resized() override;

    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool isRowSelected) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;

    juce::ListBox& getListBox() noexcept { return listBox; }

private:
    juce::ListBox listBox { "listBox", this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginPresetComponent)
};
