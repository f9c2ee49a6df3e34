#pragma once

#include "engine/processors/VrProcessorBase.h"
#include <juce_gui_basics/juce_gui_basics.h>

class DataModule;
class PluginContainer;
class PluginWindowManager;

/** The shared part of the dock panels that show the selected processor.
    It follows the plug-in selection of the window manager: on every
    selection message it lets go of the processor it shows (processorDetached),
    takes the first selected one (processorAttached) and calls refresh, which
    shows the panel's content or its empty state.  Only hosted plug-ins are
    shown unless acceptsAnyProcessor is set (chains too).

    Not a component itself: a panel derives from this first and from
    juce::Component second.  Message thread only. */
class PluginEditorBase : public juce::ChangeListener,
                         public vrProcessorListener
{
public:
    PluginEditorBase (PluginWindowManager& windowManager, DataModule* dataModule);
    ~PluginEditorBase() override;

    /** Follows the selection; other broadcasters are ignored here. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    /** Fills the panel from the attached processor. */
    virtual void updateContent() = 0;
    /** Puts the panel into its empty state. */
    virtual void showEmpty() = 0;
    virtual void processorAttached() = 0;
    virtual void processorDetached() = 0;

    /** updateContent for a shown processor, else showEmpty. */
    virtual void refresh();

    /** A content change of type 0 updates the panel. */
    void processorContentChanged (VrProcessorBase*, int changeType) override;
    void processorChanged (VrProcessorBase*) override {}

    VrProcessorBase* getProcessor() const noexcept { return processor; }

protected:
    /** Lets go of the attached processor (listener and processorDetached);
        subclasses call it from their own destructor while their members
        still exist.  A processor that was deleted meanwhile is only
        forgotten. */
    void detachProcessor();

    /** When the attached processor was deleted without the selection
        telling (yet), forgets it and shows the empty state; true then. */
    bool dropDeletedProcessor();

    PluginWindowManager& windowManager;
    DataModule* dataModule;
    PluginContainer* plugin = nullptr;
    VrProcessorBase* processor = nullptr;
    bool acceptsAnyProcessor = false;

private:
    juce::WeakReference<VrProcessorBase> attached;

    JUCE_DECLARE_NON_COPYABLE (PluginEditorBase)
};
