#pragma once

#include "control/ControlListener.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ControllerEditor;
class VrControl;

/** One row of the controller editor's control list: the control's icon,
    its "Learn" button (hardware mode), a blue bar with the control's latest
    value and, in map mode, a "Mapped" badge while the active map binds the
    control to anything.  The control's name is painted by the list under
    the row.

    The row holds its control weakly and follows it as a change listener
    (learning, bindings) and a control listener (values).  It takes no
    clicks itself, so a click on the row selects it in the list.  Message
    thread only. */
class ControlListItem : public juce::Component,
                        public juce::ChangeListener,
                        public juce::Button::Listener,
                        public ControlListener
{
public:
    explicit ControlListItem (ControllerEditor& owner);
    ~ControlListItem() override;

    /** Follows another control (or none) and refreshes. */
    void setControl (VrControl* control);
    VrControl* getControl() const noexcept { return control.get(); }

    /** The icon of the style (0 knob, 1 fader, 2 button); any other style
        keeps the icon there is. */
    void setIconForStyle (int controlStyle);
    const juce::Drawable* getIcon() const noexcept { return icon.get(); }
    int getIconStyle() const noexcept { return iconStyle; }

    juce::TextButton& getLearnButton() noexcept { return learnButton; }
    float getLastValue() const noexcept { return lastValue; }
    int getMappedCount() const noexcept { return mappedCount; }

    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void controlValueChanged (VrControl* control, float value) override;
    void controlOutputChanged (float) override {}

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void refresh();

    ControllerEditor& owner;
    juce::WeakReference<VrControl> control;
    std::unique_ptr<juce::Drawable> icon;
    int iconStyle = -1;
    juce::TextButton learnButton { "Learn" };
    float lastValue = 0.0f;
    int mappedCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlListItem)
};
