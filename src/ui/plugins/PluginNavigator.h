#pragma once

#include "engine/ProcessorAddRemoveListener.h"
#include "ui/look/IconButton.h"
#include "ui/plugins/PluginNavigatorList.h"
#include "ui/shell/PropertiesPanelBase.h"

class DataModule;
class PluginWindowManager;

/** The content of the "Navigator" dock panel: the tree of chains and
    plug-ins (PluginNavigatorList) with buttons to add a plug-in, add a chain
    and rename the selected row.  It tells the tree of every processor that
    joins or leaves (from the data module, which also reports the chain
    manager's chains) and repaints it when the plug-in windows change.  It
    keeps nothing of its own: the tree is rebuilt from the model's reports
    in every run.  Message thread only. */
class PluginNavigator : public PropertiesPanelBase,
                        public ProcessorAddRemoveListener,
                        public juce::ChangeListener,
                        public juce::Button::Listener
{
public:
    PluginNavigator (PluginWindowManager* windowManager, DataModule* dataModule);
    ~PluginNavigator() override;

    void buttonClicked (juce::Button* button) override;
    void processorAdded (VrProcessorBase* processor) override;
    void processorRemoved (VrProcessorBase* processor) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void processorAddedByUser (VrProcessorBase*) override {}

    void visibilityChanged() override {}
    void paint (juce::Graphics& g) override;
    void resized() override;

    PluginNavigatorList& getList() noexcept { return list; }

    IconButton addPluginButton { "addPluginButton", TRANS ("Add new plugin") };
    IconButton addChainButton { "addChainButton", TRANS ("Add new chain") };
    IconButton renameButton { "renameButton", TRANS ("Rename the selected chain or plugin") };

private:
    PluginWindowManager* windowManager;
    PluginNavigatorList list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginNavigator)
};
