#pragma once

#include <juce_events/juce_events.h>
#include <memory>

class ControllerManager;
class VrProcessorBase;

/** The reference-counted root of the model.

    So far only what processors need of it: the controller manager, the two
    project options that change how processors behave, the listen logic and
    the processor selection.  The plug-in manager, the audio core, the
    project and the rest of the model come with the data module itself.
    Message thread only. */
class DataModule : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<DataModule>;

    /** Builds its own controller manager unless one is given. */
    explicit DataModule (std::unique_ptr<ControllerManager> controllerManager = {});
    ~DataModule() override;

    ControllerManager* getControllerManager() const noexcept { return controllerManager.get(); }

    /** The project options ("projectSettings" of the project file). */
    struct ProjectOptions
    {
        bool setBypassWhenEnabled = false; // a disabled processor is bypassed instead of silenced
        bool useSIPmode = false;           // listen buttons solo chains in place
    };

    ProjectOptions& getProjectOptions() noexcept { return projectOptions; }
    const ProjectOptions& getProjectOptions() const noexcept { return projectOptions; }

    /** Pre-fade listening to a processor: at most one processor listens at
        a time, so every other listening processor is released first.
        Solo-in-place for chains comes with the chains. */
    void setListening (VrProcessorBase* processor, bool on);

    /** The state shown by listen buttons: the processor's listen flag. */
    bool isListening (VrProcessorBase* processor) const;

    /** Makes the processor the only selected one (null is ignored); both
        the old and the new selection refresh their controller feedback. */
    void selectProcessor (VrProcessorBase* processor);

    /** The selected processor, or null. */
    VrProcessorBase* getSelectedProcessor() const;

private:
    std::unique_ptr<ControllerManager> controllerManager;
    ProjectOptions projectOptions;
    juce::WeakReference<VrProcessorBase> listeningProcessor;
    juce::WeakReference<VrProcessorBase> selectedProcessor;

    JUCE_DECLARE_NON_COPYABLE (DataModule)
};
