#pragma once

#include "control/program/ProgramCommands.h"
#include "engine/processors/VrControllable.h"
#include <juce_gui_basics/juce_gui_basics.h>

class ControllerManager;
class ViewSetRecaller;

/** Makes the program's application commands, the recall of view sets and
    the "Touch'n Turn" function drivable from controls.  One instance is
    made by the root component at start-up.

    Parameter ids:
    - 1 .. 0x200000: the application command with that id (listed under a
      group named after the command's category); invoked asynchronously
      through the command manager when the transform's toggle test is true.
    - 0x200100 .. 0x200131: recall view set index id - 0x2000F6 (10 .. 59);
      0x200100 .. 0x200115 are listed as "Recall View Set 11" .. "32" in the
      group "View Sets", the rest only serve stored assignments.
    - 0x201401: "Touch'n Turn" (listed in "General"): the movement goes on to
      the parameter last touched.
    It also lists and invokes the commands for controllers that address
    them by name (ProgramCommands).
    Message thread only. */
class ProgramActionControl : public VrControllable,
                             public ProgramCommands
{
public:
    static constexpr int lastCommandId = 0x200000;
    static constexpr int firstViewSetId = 0x200100;       // view set index 10
    static constexpr int lastListedViewSetId = 0x200115;  // view set index 31
    static constexpr int lastViewSetId = 0x200131;        // view set index 59
    static constexpr int viewSetIndexOffset = 0x2000F6;   // id - offset = 0-based index
    static constexpr int touchAndTurnId = 0x201401;
    static constexpr const char* controllableIdText = "ProgramActions";

    /** commands: the program's command manager, whose registered commands
        are listed and invoked; viewSets: the plug-in windows (may be null);
        manager: the controller manager (may be null), which then finds the
        program actions by their id. */
    ProgramActionControl (juce::ApplicationCommandManager& commands, ViewSetRecaller* viewSets,
                          ControllerManager* manager);
    ~ProgramActionControl() override;

    /** The command groups in the order in which their categories are first
        met, each with its commands in registration order; then, only when
        those groups exist, the view-set nodes in "View Sets" and
        "Touch'n Turn" in "General". */
    void getParameterTree (juce::ValueTree& parent) override;

    juce::String getControllableId() override { return controllableIdText; }
    juce::String getControllableTypeId() override { return controllableIdText; }

    /** Always true; see the class description for what each id does. */
    bool setParameterFromControl (int parameterId, ControllerTransformOptions& transform, VrControl* source,
                                  float value) override;

    /** 0 for every id: a control bound to a program action shows 0. */
    float getParameterValue (int) override { return 0.0f; }

    std::vector<Command> getProgramCommands() const override;
    void invokeProgramCommand (juce::CommandID id) override;

private:
    juce::ApplicationCommandManager& commands;
    ViewSetRecaller* viewSets;
    juce::WeakReference<ControllerManager> controllerManager;

    JUCE_DECLARE_NON_COPYABLE (ProgramActionControl)
};
