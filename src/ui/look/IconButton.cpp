/*
 * Paints the button's background and shows one of three owned drawings as a child on top of it.
 * State changes go through buttonStateChanged, which picks the drawing and its opacity and has
 * resized fit a newly chosen one; resized also decides the framed flag that paintButton reads. The
 * shown drawing is a raw pointer into one of the owned copies, so it must leave the child list
 * before that copy is replaced.
 */
#include "ui/look/IconButton.h"

IconButton::IconButton (const juce::String& name, const juce::String& tooltip) : juce::Button (name)
{
    setButtonText ({}); // the name is never drawn as text
    setTooltip (tooltip);
}

IconButton::~IconButton()
{
    if (currentImage != nullptr)
        removeChildComponent (currentImage);
}

void IconButton::setImages (const juce::Drawable* normal, const juce::Drawable* down, const juce::Drawable* toggledOn)
{
    // The image shown now may be about to go: take it off the button first.
    if (currentImage != nullptr)
    {
        removeChildComponent (currentImage);
        currentImage = nullptr;
    }

    auto copyOf = [] (const juce::Drawable* d) { return d != nullptr ? d->createCopy() : nullptr; };
    normalImage = copyOf (normal);
    downImage = copyOf (down);
    toggledOnImage = copyOf (toggledOn);

    // currentImage is null here, so a drawing picked from the new copies counts as a change and is
    // added and fitted.
    buttonStateChanged();
}

void IconButton::enablementChanged()
{
    juce::Button::enablementChanged();
    buttonStateChanged();
}

void IconButton::buttonStateChanged()
{
    repaint();

    const float opacity = isEnabled() ? 1.0f : 0.4f;

    // Toggled on wins over pressed and borrows the pressed drawing if it has none of its own; the
    // normal one fills what is still missing.
    juce::Drawable* candidate = getState() == buttonDown ? downImage.get() : nullptr;
    if (getToggleState())
        candidate = toggledOnImage != nullptr ? toggledOnImage.get() : downImage.get();
    if (candidate == nullptr)
        candidate = normalImage.get();

    if (candidate != currentImage)
    {
        if (currentImage != nullptr)
            removeChildComponent (currentImage);

        currentImage = candidate;

        if (currentImage != nullptr)
        {
            currentImage->setInterceptsMouseClicks (false, false);
            addAndMakeVisible (currentImage);
            // The button's own size has not changed, so nothing else would fit the new child.
            resized();
        }
    }

    if (currentImage != nullptr && currentImage->getAlpha() != opacity)
        currentImage->setAlpha (opacity);
}

void IconButton::resized()
{
    const int w = getWidth(), h = getHeight();

    if (currentImage != nullptr)
    {
        // A sixth of the side, at least 3 pixels: 60 wide with inset 6 gives 72 / 6 = 12, leaving
        // 36 for the drawing.
        const int mx = (int) juce::jmax (3.0f, ((float) w + 2.0f * inset) / 6.0f);
        const int my = (int) juce::jmax (3.0f, ((float) h + 2.0f * inset) / 6.0f);
        const juce::Rectangle<int> area (mx, my, juce::jmax (0, w - 2 * mx), juce::jmax (0, h - 2 * my));
        currentImage->setTransformToFit (area.toFloat(), juce::RectanglePlacement::centred);
    }

    framed = (w > 30 && h > 30) || roundStyle;
    // An opaque component must cover its whole area; rounded corners and the disc leave some of it
    // to the parent.
    setOpaque (! framed);
}

void IconButton::paintButton (juce::Graphics& g, bool, bool)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const auto state = getState();

    auto base = findColour (getToggleState() ? buttonOnColourId : buttonColourId, true);
    // Taken before the state changes the shade, so the text does not flip between black and white
    // on hover or press.
    const auto textColour = base.getBrightness() > 0.6f ? juce::Colours::black : juce::Colours::white;

    if (state == buttonOver || state == buttonDown)
        base = base.brighter (0.15f);
    if (! isEnabled())
        base = base.darker (0.35f);
    if (state == buttonDown)
        base = base.darker (0.4f);

    auto drawText = [&] {
        g.setColour (textColour);
        g.drawFittedText (getButtonText(), juce::Rectangle<int> (2, 1, getWidth() - 4, getHeight() - 2),
                          juce::Justification::centred, 2, 1.0f);
    };

    if (roundStyle)
    {
        const float m = juce::jmin (w, h);
        const juce::Rectangle<float> disc ((w - m) / 2.0f + inset / 2.0f, inset / 2.0f, m - inset, m - inset);
        g.setColour (base);
        g.fillEllipse (disc);
        g.setColour (base.darker (2.5f));
        g.drawEllipse (disc, 1.0f);
    }
    else if (framed)
    {
        // 15% of each side, at least cornerSize, and the smaller of the two: 100 by 40 gives 15
        // and 6, so 6.
        const float r = juce::jmin (juce::jmax (cornerSize, 0.15f * w), juce::jmax (cornerSize, 0.15f * h));
        g.setColour (base.darker (1.5f));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, r);
        g.setColour (base);
        g.fillRoundedRectangle (1.0f, 1.0f, w - 2.0f, h - 2.0f, r);
        drawText();
    }
    else
    {
        g.fillAll (base);
        drawText();
        g.setColour (base.darker (1.5f));
        g.drawRect (juce::Rectangle<float> (0.0f, 0.0f, w, h), 1.0f);
    }
}
