/*
 * Each step sets the colour it needs on the graphics context it is given, reading it from JUCE's
 * current default look and feel on every call, so a change of that look shows at the next repaint.
 */
#include "ui/look/MidiDeviceTableLook.h"

void MidiDeviceTableLook::paintRowBackground (juce::Graphics& g, int, int, bool rowIsSelected)
{
    auto& look = juce::LookAndFeel::getDefaultLookAndFeel();
    g.fillAll (look.findColour (rowIsSelected ? juce::TextEditor::highlightColourId : juce::ListBox::backgroundColourId));
}

void MidiDeviceTableLook::setCellTextStyle (juce::Graphics& g, bool)
{
    g.setFont (juce::Font (14.0f));
    g.setColour (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ListBox::textColourId));
}

void MidiDeviceTableLook::paintTick (juce::Graphics& g, int width, int height)
{
    // The tick fits a square of at most 13 pixels that shrinks with the cell: a 30 x 10 cell gives
    // size 10, centred at (15, 5).
    const auto size = (float) juce::jmin (13, width, height);
    const auto area = juce::Rectangle<float> (size, size).withCentre ({ width * 0.5f, height * 0.5f });

    juce::Path tick;
    tick.startNewSubPath (area.getX() + size * 0.15f, area.getCentreY());
    tick.lineTo (area.getX() + size * 0.4f, area.getBottom() - size * 0.15f);
    tick.lineTo (area.getRight() - size * 0.1f, area.getY() + size * 0.1f);

    g.setColour (juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ListBox::textColourId));
    g.strokePath (tick, juce::PathStrokeType (2.0f));
}

std::unique_ptr<juce::Label> MidiDeviceTableLook::createLabelEditor()
{
    auto label = std::make_unique<juce::Label>();
    // A single click does not edit, a double click does, and losing the focus keeps the typed
    // text.
    label->setEditable (false, true, false);
    return label;
}

void MidiDeviceTableLook::showLabelEditorCell (juce::Label&, int, int, bool)
{
}
