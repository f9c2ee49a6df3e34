#pragma once

// A command target standing in for the root component: it registers its
// commands with a command manager and records what was performed.

#include <juce_gui_basics/juce_gui_basics.h>
#include <vector>

struct TestCommand
{
    int id;
    const char* name;
    const char* category;
};

class TestCommandTarget : public juce::ApplicationCommandTarget
{
public:
    explicit TestCommandTarget (std::vector<TestCommand> list) : commands (std::move (list)) {}

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }

    void getAllCommands (juce::Array<juce::CommandID>& ids) override
    {
        for (auto& c : commands)
            ids.add (c.id);
    }

    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        for (auto& c : commands)
            if (c.id == id)
                info.setInfo (c.name, c.name, c.category, 0);
    }

    bool perform (const InvocationInfo& info) override
    {
        performed.push_back (info);
        return true;
    }

    std::vector<TestCommand> commands;
    std::vector<InvocationInfo> performed;
};
