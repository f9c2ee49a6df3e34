/*
 * Shows the live state of one control in a row that can be pointed at another control at any time.
 * Two routes feed it: change messages lead to refresh, which reads the learning state and counts
 * the bindings again, while value callbacks just store the number and repaint. paint works from
 * these cached fields and asks the owner only for the mode. The Learn button changes the control,
 * not itself, and gets its look back through the change message.
 */
#include "ui/control/ControlListItem.h"
#include "control/ControllerManager.h"
#include "control/maps/ControllerMap.h"
#include "control/VrControl.h"
#include "ui/control/ControllerEditor.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"

ControlListItem::ControlListItem (ControllerEditor& editor) : owner (editor)
{
    // The second argument keeps child components clickable, so the Learn button still works.
    setInterceptsMouseClicks (false, true);
    learnButton.setComponentID ("Learn");
    learnButton.setColour (juce::TextButton::buttonOnColourId, colourActiveGreen);
    learnButton.addListener (this);
    addAndMakeVisible (learnButton);
}

ControlListItem::~ControlListItem()
{
    setControl (nullptr);
}

void ControlListItem::setControl (VrControl* newControl)
{
    // Both registrations move together, and the cached value starts from the new control. Setting
    // the same control again skips this, which avoids registering anew and keeps the bar, but
    // still refreshes the row.
    if (newControl != control.get())
    {
        if (auto* old = control.get())
        {
            old->removeChangeListener (this);
            old->removeListener (this);
        }

        control = newControl;
        lastValue = 0.0f;
        mappedCount = 0;

        if (newControl != nullptr)
        {
            newControl->addChangeListener (this);
            newControl->addListener (this);
            lastValue = newControl->getValue();
        }
    }
    refresh();
}

void ControlListItem::setIconForStyle (int controlStyle)
{
    const EmbeddedImage* image = nullptr;
    switch (controlStyle)
    {
        case VrControl::knob: image = &EmbeddedImages::KnobControlIcon; break;
        case VrControl::fader: image = &EmbeddedImages::FaderControlIcon; break;
        case VrControl::button: image = &EmbeddedImages::ButtonControlIcon; break;
        default: return; // any other style keeps its icon
    }
    // The drawable is built anew only when the style differs from the one shown; iconStyle starts
    // at -1, so the first known style gets through.
    if (controlStyle != iconStyle)
    {
        icon = image->createDrawable();
        iconStyle = controlStyle;
        repaint();
    }
}

void ControlListItem::buttonClicked (juce::Button* button)
{
    if (button != &learnButton)
        return;
    if (auto* c = control.get())
    {
        // The button's toggle state is not set here: the change message arrives in refresh, which
        // copies it from the control.
        c->setLearning (! c->isLearning());
        c->sendChangeMessage();
    }
}

void ControlListItem::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void ControlListItem::refresh()
{
    if (auto* c = control.get())
    {
        auto* manager = owner.getControllerManager();
        auto* map = manager != nullptr ? manager->getActiveMap() : nullptr;
        // Without a manager or an active map the count is 0, and so the badge stays away.
        mappedCount = map != nullptr ? map->countAssignmentsForControl (c) : 0;
        learnButton.setToggleState (c->isLearning(), juce::dontSendNotification);
    }
    repaint();
}

void ControlListItem::controlValueChanged (VrControl*, float value)
{
    lastValue = value;
    repaint();
}

void ControlListItem::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();

    if (icon != nullptr)
        icon->drawWithin (g, juce::Rectangle<float> (0.0f, 0.0f, (float) h, (float) h),
                          juce::RectanglePlacement::centred, 1.0f);

    if (lastValue > 0.0f)
    {
        // In a row 300 wide and 24 high the bar starts at 26 and is 300 - 72 - 4 = 224 wide, so it
        // ends at 250, where the Learn button begins. A value of 0.5 fills 112 of it; the clamp
        // stops a value above 1 from painting past the frame.
        const juce::Rectangle<float> bar ((float) h + 2.0f, (float) h - 4.0f, (float) (w - 3 * h - 4), 4.0f);
        g.setColour (juce::Colours::black);
        g.drawRect (bar, 1.0f);
        g.setColour (colourSelectedBlue);
        g.fillRect (bar.withWidth (bar.getWidth() * juce::jlimit (0.0f, 1.0f, lastValue)));
    }

    if (mappedCount > 0 && owner.isMapMode())
    {
        const juce::Rectangle<float> badge ((float) (int) (w - 2 * h), 2.0f, 2.0f * (float) h, (float) h - 4.0f);
        g.setColour (colourTickGreen);
        g.fillRoundedRectangle (badge, 3.0f);
        g.setColour (juce::Colours::black);
        g.drawRoundedRectangle (badge, 3.0f, 1.0f);
        g.setFont (juce::Font (juce::jmax (8.0f, (float) h - 10.0f)));
        g.drawText (TRANS ("Mapped"), badge, juce::Justification::centred, true);
    }
}

void ControlListItem::resized()
{
    const auto w = getWidth(), h = getHeight();
    learnButton.setBounds (w - 2 * h - 2, 0, 2 * h, h);
}
