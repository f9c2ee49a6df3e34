#pragma once

// Small stand-ins shared by the controller tests: a controllable with plain
// 0..1 parameters that reports its changes like a hosted plug-in, a
// controller manager that finds the test's controllables, and a control
// listener that records what a control heard.

#include "control/ControlAssignment.h"
#include "control/ControlListener.h"
#include "control/ControllerManager.h"
#include "control/ControllerMap.h"
#include "control/ControllerTransformOptions.h"
#include "control/VrControl.h"
#include "control/VrControllable.h"
#include "control/VrController.h"
#include <map>
#include <vector>

class TestControllable : public VrControllable
{
public:
    TestControllable (const juce::String& id, ControllerManager* manager)
        : VrControllable (manager)
    {
        controllableId = id;
    }

    void getParameterTree (juce::ValueTree& parent) override
    {
        parent.appendChild (createParameterNode (1, "First"), nullptr);
    }

    juce::String getControllableId() override { return controllableId; }
    juce::String getControllableTypeId() override { return "TestType"; }

    // Like a plug-in parameter: the transform applied to the current value,
    // clamped, stored, and reported back with the moving control as source.
    bool setParameterFromControl (int parameterId, ControllerTransformOptions& transform, VrControl* source,
                                  float value) override
    {
        ++movements;
        lastSource = source;
        const float newValue = juce::jlimit (0.0f, 1.0f, transform.applyTransform (value, values[parameterId]));
        values[parameterId] = newValue;
        parameterValueChanged (parameterId, source, newValue);
        return true;
    }

    float getParameterValue (int parameterId) override { return values[parameterId]; }

    std::map<int, float> values;
    int movements = 0;
    VrControl* lastSource = nullptr;
};

class TestControllerManager : public ControllerManager
{
public:
    VrControllable* findControllableById (const juce::String& id) override
    {
        for (auto* c : known)
            if (auto* found = c->findControllable (id))
                return found;
        return nullptr;
    }

    /** A new map, appended to the manager's list. */
    ControllerMap& addMap() { return *getMaps().add (new ControllerMap (*this)); }

    juce::Array<VrControllable*> known;
};

class OutputRecorder : public ControlListener
{
public:
    void controlValueChanged (VrControl*, float value) override { moves.push_back (value); }
    void controlOutputChanged (float value) override { outputs.push_back (value); }

    float lastOutput() const { return outputs.empty() ? -1.0f : outputs.back(); }

    std::vector<float> moves, outputs;
};
