#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class UiComponent;

/** The project's workspaces (stored window layouts) and the twelve
    workspace commands: "Add New Workspace", "Update Active Workspace" and
    "Recall Workspace 1" .. "10".  The root component lists its commands
    with its own and hands them on.  Until workspaces are kept, the commands
    are answered and do nothing.  Message thread only. */
class WorkspaceManager : public juce::ChangeBroadcaster,
                         public juce::ApplicationCommandTarget
{
public:
    explicit WorkspaceManager (UiComponent* owner);
    ~WorkspaceManager() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    /** True for the twelve ids, false for any other. */
    bool perform (const InvocationInfo& info) override;

private:
    UiComponent* owner;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (WorkspaceManager)
};
