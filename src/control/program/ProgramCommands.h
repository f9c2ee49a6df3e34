#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The program's application commands as controllers reach them by name:
    listed in the command manager's order and invoked by id.  The program
    actions (ProgramActionControl) provide them once the user interface has
    made them; the controller manager hands them out.  Message thread
    only. */
class ProgramCommands
{
public:
    virtual ~ProgramCommands() = default;

    struct Command
    {
        juce::CommandID id = 0;
        juce::String categoryName;
        juce::String shortName;
    };

    /** Every registered command, in the command manager's order. */
    virtual std::vector<Command> getProgramCommands() const = 0;

    /** Invokes the command asynchronously, as a direct invocation without
        key press or originating component; nothing for an id that is not
        registered. */
    virtual void invokeProgramCommand (juce::CommandID id) = 0;
};
