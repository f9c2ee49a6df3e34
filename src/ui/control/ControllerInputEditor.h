#pragma once

#include "control/VrControl.h"
#include <juce_gui_basics/juce_gui_basics.h>

/** The editor of one control's input: what incoming data the control
    answers to, and the button that makes it learn that from the next
    message.  Each controller kind has its own editor, derived from this.

    The editor holds its control weakly and follows it as a change listener:
    every change message of the control (a learn, an edit elsewhere) re-reads
    it.  A control deleted elsewhere leaves the editor without a control.
    Message thread only. */
class ControllerInputEditor : public juce::Component,
                              public juce::ChangeListener
{
public:
    ControllerInputEditor();

    /** Stops listening to its control. */
    ~ControllerInputEditor() override;

    /** Binds the editor to a control (or to none): stops listening to the
        old one, listens to the new one and refreshes. */
    void setControl (VrControl* newControl);

    VrControl* getControl() const noexcept { return control.get(); }

    void resized() override {}

    /** Re-reads the bound control into the editor's children. */
    virtual void refreshFromControl() = 0;

    /** Any change message refreshes. */
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

protected:
    juce::WeakReference<VrControl> control;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerInputEditor)
};
