/*
 * Draws the load history kept by the status bar as a filled curve over two horizontal marks.
 * resized prepares the marks, while paint has createLoadPath build the curve anew from the ring.
 * The timer runs at the status bar's own measuring interval. The SafePointer turns null if the bar
 * is deleted while the graph is still open.
 */
#include "ui/shell/topbar/DSPlogComp.h"
#include "ui/shell/topbar/StatusBar.h"

DSPlogComp::DSPlogComp (StatusBar& bar) : statusBar (&bar)
{
    titleLabel = std::make_unique<juce::Label> ("new label", TRANS ("DSP Load over time"));
    titleLabel->setFont (juce::Font (13.0f));
    titleLabel->setJustificationType (juce::Justification::centredLeft);
    titleLabel->setEditable (false, false, false);
    titleLabel->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    titleLabel->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    titleLabel->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (*titleLabel);

    setSize (400, 120);
    startTimer (StatusBar::measureIntervalMs);
}

DSPlogComp::~DSPlogComp()
{
    stopTimer();
}

void DSPlogComp::resized()
{
    const auto w = (float) getWidth();
    const auto h = (float) getHeight();
    const auto nearest = [] (float v) { return (float) juce::roundToInt (v); };

    titleLabel->setBounds (-1, -7, 150, 24);

    // y grows downwards, so a tenth of the height from the top marks a load of 0.9. At a height of
    // 120 the bands cover y 60 to 62 and y 12 to 14.
    const auto a = nearest (h * 0.5f), b = nearest (h * 0.52f);
    halfLoadBand.clear();
    halfLoadBand.addQuadrilateral (0.0f, a, w, a, w, b, 0.0f, b);

    const auto c = nearest (h * 0.1f), d = nearest (h * 0.12f), e = nearest (w * 1.0025f);
    warningBand.clear();
    warningBand.addQuadrilateral (1.0f, c, e, c, e, d, 1.0f, d);
}

juce::Path DSPlogComp::createLoadPath() const
{
    juce::Path path;
    if (statusBar == nullptr)
        return path;

    const auto& ring = statusBar->getHistory();
    constexpr int n = StatusBar::historySize;

    // From the bottom right along the values, newest at the right: the
    // first point takes the slot at the write index (the oldest value), then
    // the values walk back from the newest.
    path.startNewSubPath (0.0f, 1.0f);
    path.lineTo (1.0f, 1.0f);
    // With a write index of 0 and 600 slots, the walk reads 0, 599, 598 and so on down to 1, so
    // each slot is read once.
    auto slot = statusBar->getHistoryWriteIndex();
    for (int k = 0; k < n; ++k)
    {
        path.lineTo ((float) (n - k) / (float) n, 1.0f - (float) ring[(size_t) slot]);
        slot = slot > 0 ? slot - 1 : n - 1;
    }
    path.lineTo (0.0f, 1.0f);
    path.closeSubPath();

    // The path is built in a unit square and scaled here; the 2 pixels held back keep the outline
    // of the base line inside the component.
    path.applyTransform (juce::AffineTransform::scale ((float) getWidth(), (float) (getHeight() - 2)));
    return path;
}

void DSPlogComp::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x18bababa));
    g.setColour (juce::Colour (0xfffffd51));
    g.fillPath (halfLoadBand);
    g.setColour (juce::Colour (0xfffb407d));
    g.fillPath (warningBand);

    const auto load = createLoadPath();
    g.setColour (juce::Colour (0xffa3e963));
    // The curve is opaque and drawn after the bands, so it hides them wherever it rises above
    // them.
    g.fillPath (load);
    g.setColour (juce::Colour (0xff000000));
    g.strokePath (load, juce::PathStrokeType (1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}
