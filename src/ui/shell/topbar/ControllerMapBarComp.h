#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class ControllerManager;

/** The status bar's box that names the active controller map.  A left
    click opens the list of controller maps (ControllerMapListComp) in a
    call-out box; a right click switches quick assign on, and while it is
    on the box is green and reads "Quick Assign", and any click switches it
    off.  It keeps nothing of its own: every repaint reads the manager,
    whose change messages repaint it.  Message thread only. */
class ControllerMapBarComp : public juce::Component,
                             public juce::ChangeListener
{
public:
    explicit ControllerMapBarComp (ControllerManager& controllerManager);
    ~ControllerMapBarComp() override;

    /** What the box shows now. */
    juce::String getDisplayText() const;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override {}
    void changeListenerCallback (juce::ChangeBroadcaster*) override { repaint(); }

private:
    ControllerManager* controllerManager;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllerMapBarComp)
};
