/*
 * Lays out and paints a wait box whose label and bar are child components, while the ground and
 * dots are drawn directly. showOver makes the box visible, which leads through visibilityChanged
 * to the bar, and then sizes it, which leads to resized.
 */
#include "ui/look/ProjectProgressWindow.h"

ProjectProgressWindow::ProjectProgressWindow()
{
    progressBar.setName ("progBar");
    statusLabel.setName ("labelStatus");
    // The bar animates from a 30 ms timer whenever it is marked visible:
    // it is shown with the box only.
    addChildComponent (progressBar);
    addAndMakeVisible (statusLabel);

    statusLabel.setText (TRANS ("Please wait"), juce::dontSendNotification);
    statusLabel.setFont (juce::Font (22.0f, juce::Font::plain));
    statusLabel.setJustificationType (juce::Justification::centred);
    statusLabel.setEditable (false, false, false);
    statusLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    statusLabel.setColour (juce::TextEditor::textColourId, juce::Colours::black);
    statusLabel.setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));

    // Set last, so that the resized call it causes lays out children that are already set up;
    // showOver replaces this size.
    setSize (400, 100);
}

void ProjectProgressWindow::showOver (juce::Component& parent, const juce::String& statusText)
{
    // The parent must be set first, because centreWithSize centres the box within it.
    parent.addAndMakeVisible (this);
    setAlwaysOnTop (true);
    centreWithSize (300, 120);
    statusLabel.setText (statusText, juce::dontSendNotification);
    toFront (true);
}

void ProjectProgressWindow::visibilityChanged()
{
    progressBar.setVisible (isVisible());
}

void ProjectProgressWindow::resized()
{
    const int w = getWidth(), h = getHeight();
    // At height 120 the label covers y 19 to 43 and the bar 55 to 67, which leaves the dots, fixed
    // at y 71 to 91, clear below them.
    statusLabel.setBounds (16, juce::roundToInt (h * 0.16), w - 32, 24);
    progressBar.setBounds (16, juce::roundToInt (h * 0.46), w - 32, 12);
}

void ProjectProgressWindow::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    g.fillAll (juce::Colour (0xff3f3f3f));

    // The left edges follow the width while the diameter stays 20: at width 400 they are 166, 190
    // and 214, so the gaps are 4 pixels.
    const struct
    {
        juce::uint32 argb;
        int x;
    } dots[] = { { 0xff77ff58, juce::roundToInt (w * 0.465f) - 20 },
                 { 0xff58b2ff, juce::roundToInt (w * 0.5f) - 10 },
                 { 0xffe93e98, juce::roundToInt (w * 0.535f) } };

    for (auto& dot : dots)
    {
        g.setColour (juce::Colour (dot.argb));
        g.fillEllipse ((float) dot.x, 71.0f, 20.0f, 20.0f);
    }
}
