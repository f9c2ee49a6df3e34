/*
 * Nests a label in a header inside a box and checks which ancestor hears the label's mouse events,
 * and in whose coordinates. sendAll calls the label's four handlers directly, and a Recorder turns
 * what arrives into text lines that the tests compare in order.
 */
#include "ui/UiTestSupport.h"
#include "ui/look/PassMouseLabel.h"
#include <gtest/gtest.h>

using namespace UiTestSupport;

namespace
{
/** Records the mouse events it receives, with their positions. */
struct Recorder : juce::Component
{
    void mouseMove (const juce::MouseEvent& e) override { record ("move", e); }
    void mouseDown (const juce::MouseEvent& e) override { record ("down", e); }
    void mouseDrag (const juce::MouseEvent& e) override { record ("drag", e); }
    void mouseUp (const juce::MouseEvent& e) override { record ("up", e); }

    void record (const juce::String& what, const juce::MouseEvent& e)
    {
        events.add (what + " " + e.getPosition().toString());
        // The event has to be readdressed to its receiver, otherwise its position would still be
        // relative to the label.
        EXPECT_EQ (e.eventComponent, this);
    }

    juce::StringArray events;
};

void sendAll (PassMouseLabel& label)
{
    label.mouseMove (mouseEventAt (label, { 1, 1 }));
    label.mouseDown (mouseEventAt (label, { 1, 1 }));
    label.mouseDrag (mouseEventAt (label, { 4, 2 }));
    label.mouseUp (mouseEventAt (label, { 4, 2 }));
}
} // namespace

TEST (PassMouseLabel, TheBoxUnderTheCaptionGetsTheMouse)
{
    Recorder box, header;
    PassMouseLabel label ("name", "Reverb");
    box.addAndMakeVisible (header);
    header.addAndMakeVisible (label);
    header.setBounds (20, 20, 100, 30);
    label.setBounds (10, 5, 60, 20);
    EXPECT_TRUE (label.forwardToGrandparent);
    EXPECT_EQ (label.getText(), "Reverb");

    sendAll (label);
    // Offsets add up through both levels: the press at (1, 1) becomes 1 + 10 + 20 = 31 and 1 + 5 +
    // 20 = 26.
    EXPECT_EQ (box.events, juce::StringArray ({ "move 31, 26", "down 31, 26", "drag 34, 27", "up 34, 27" }));
    EXPECT_TRUE (header.events.isEmpty());

    box.events.clear();
    label.forwardToGrandparent = false;
    sendAll (label);
    // One level less: 1 + 10 = 11 and 1 + 5 = 6.
    EXPECT_EQ (header.events, juce::StringArray ({ "move 11, 6", "down 11, 6", "drag 14, 7", "up 14, 7" }));
    EXPECT_TRUE (box.events.isEmpty());
}

TEST (PassMouseLabel, WithoutItsTargetTheEventsGoNowhere)
{
    // No grandparent: the parent does not stand in for it.
    Recorder header;
    PassMouseLabel label ("name", "Reverb");
    header.addAndMakeVisible (label);
    sendAll (label);
    EXPECT_TRUE (header.events.isEmpty());

    // Without even a parent, neither setting of the flag may lead to a null dereference.
    PassMouseLabel alone ("name", "Reverb");
    sendAll (alone);
    alone.forwardToGrandparent = false;
    sendAll (alone);
    EXPECT_FALSE (alone.isBeingEdited());
}
