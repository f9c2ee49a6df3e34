#pragma once

// Small stand-ins shared by the controller tests: a controllable with plain
// 0..1 parameters that reports its changes like a hosted plug-in, a
// controller manager that also finds the test's own controllables, a data
// module with such a manager and a test controller, and a control listener
// that records what a control heard.

#include "control/ControlAssignment.h"
#include "control/ControlListener.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "engine/processors/ControllerTransformOptions.h"
#include "control/VrControl.h"
#include "engine/processors/VrControllable.h"
#include "control/VrController.h"
#include "control/TestController.h"
#include "library/DataModule.h"
#include <map>
#include <utility>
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
    explicit TestControllerManager (DataModule& dataModule) : ControllerManager (dataModule)
    {
        TestController::registerWith (*this);
    }

    /** The test's own controllables first, then the rig's. */
    VrControllable* findControllableById (const juce::String& id) override
    {
        for (auto* c : known)
            if (auto* found = c->findControllable (id))
                return found;
        return ControllerManager::findControllableById (id);
    }

    /** A new map, appended to the manager's list. */
    ControllerMap& addMap() { return *getMaps().add (new ControllerMap (getDataModule())); }

    /** For DataModule::createWithoutAudioCore. */
    static std::unique_ptr<ControllerManager> make (DataModule& dataModule)
    {
        return std::make_unique<TestControllerManager> (dataModule);
    }

    static TestControllerManager& of (const DataModule& dataModule)
    {
        return *static_cast<TestControllerManager*> (dataModule.getControllerManager());
    }

    juce::Array<VrControllable*> known;
};

/** A data module without an audio core whose controller manager is a
    TestControllerManager, and a test controller (not owned by the manager). */
struct ControlRig
{
    DataModule::Ptr dataModule = DataModule::createWithoutAudioCore (&TestControllerManager::make);
    TestControllerManager& manager = TestControllerManager::of (*dataModule);
    TestController controller { *dataModule };
};

class OutputRecorder : public ControlListener
{
public:
    void controlValueChanged (VrControl*, float value) override { moves.push_back (value); }
    void controlOutputChanged (float value) override { outputs.push_back (value); }

    float lastOutput() const { return outputs.empty() ? -1.0f : outputs.back(); }

    std::vector<float> moves, outputs;
};

/** Counts the change messages of a broadcaster, delivered on demand. */
struct ChangeSpy : juce::ChangeListener
{
    explicit ChangeSpy (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~ChangeSpy() override { broadcaster.removeChangeListener (this); }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    /** Whether a change message was sent since the last call (messages sent
        before a delivery arrive as one). */
    bool sent()
    {
        broadcaster.dispatchPendingMessages();
        return std::exchange (count, 0) > 0;
    }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};
