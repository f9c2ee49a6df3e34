#pragma once

// A controller kind for tests, "Test Controller": it records the feedback
// values its controls send instead of sending them to hardware.  Tests move
// its controls with raw input values as incoming messages would.

#include "control/ControllerManager.h"
#include "control/VrControl.h"
#include "control/VrController.h"
#include <vector>

class TestController : public VrController
{
public:
    static constexpr const char* typeName = "Test Controller";

    using VrController::VrController;

    /** Lets the manager make test controllers from trees and files. */
    static void registerWith (ControllerManager& manager)
    {
        manager.addControllerType (typeName, [] (DataModule& dataModule) {
            return std::make_unique<TestController> (dataModule);
        });
    }

    juce::String getTypeName() const override { return typeName; }
    juce::String getShortTypeName() const override { return "TEST"; }

    VrControl* createControl (int controlStyle) override
    {
        auto* control = new VrControl (this);
        control->setControlStyle (controlStyle);
        control->setName ("Control");
        addControl (control);
        return control;
    }

    void sendControlValue (VrControl* control, const float& value) override { sent.push_back ({ control, value }); }

    /** A device setting of the kind, after the base's properties. */
    void saveToTree (juce::ValueTree& tree) override
    {
        VrController::saveToTree (tree);
        tree.setProperty ("TestPort", port, nullptr);
    }

    void loadFromTree (const juce::ValueTree& tree, bool asNew) override
    {
        VrController::loadFromTree (tree, asNew);
        port = tree.getProperty ("TestPort", 0);
    }

    /** The control at index, as an incoming message moves it. */
    void move (int index, float input) { getControls()[index]->setValueFromInput (input); }

    /** The last value sent out for a control; -1 when none was. */
    float lastSent (const VrControl* control) const
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->control == control)
                return it->value;
        return -1.0f;
    }

    struct Sent
    {
        const VrControl* control;
        float value;
    };
    std::vector<Sent> sent;
    int port = 0;
};
