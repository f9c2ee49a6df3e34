/*
 * Lays out and paints one row of the cue tree and passes clicks on its two small buttons to the
 * row's item. The constructor picks the icons and buttons from the cue, resized() divides the row
 * into cells, and paint() fills those cells with the cue's state at that moment. No names or times
 * are copied from the cue, so a repaint is enough to show new ones. Item and cue are reached
 * through weak references and tested for null before use.
 */
#include "ui/cues/CueListUiItemContent.h"
#include "cues/list/Cue.h"
#include "cues/list/CueList.h"
#include "ui/cues/CueListToolFactory.h"
#include "ui/cues/CueListUiItem.h"
#include "ui/cues/DropDownTimeEditor.h"
#include "look/EmbeddedImages.h"
#include <cmath>

namespace
{
// The name doubles as the component ID, by which findChildWithID() can look the button up.
std::unique_ptr<IconButton> makeRowButton (const char* name, const char* tooltip, const EmbeddedImage& image)
{
    auto button = std::make_unique<IconButton> (name, tooltip);
    button->setComponentID (name);
    const auto drawing = image.createDrawable();
    // The drawing is lent for this call and destroyed on return, so the pointer must not be used
    // later.
    button->setImages (drawing.get(), nullptr, nullptr);
    return button;
}
} // namespace

CueListUiItemContent::CueListUiItemContent (CueListUiItem& owner) : item (&owner)
{
    // Clicks on the row belong to the tree; only the buttons take their own.
    setInterceptsMouseClicks (false, true);

    openArrow = EmbeddedImages::ArrowDown.createDrawable();
    closedArrow = EmbeddedImages::ArrowRight.createDrawable();
    triggerIcon = EmbeddedImages::MidiIndicatorIcon.createDrawable();
    // Black parts of the icon turn green; paint() repeats the null check.
    if (triggerIcon != nullptr)
        triggerIcon->replaceColour (juce::Colours::black, juce::Colour (triggerGreen));

    // Type icon and buttons are chosen once, here. A row without a cue gets none of them, which is
    // why the other methods treat them as optional.
    if (auto* cue = getCue())
    {
        typeIcon = CueListToolFactory::getTypeIcon (cue->getCueTypeId()).createDrawable();

        if (cue->hasEditableFadeTime())
        {
            fadeButton = makeRowButton ("fadeButton", "Change Fade Time", EmbeddedImages::FadeSymbol);
            fadeButton->addListener (this);
            addAndMakeVisible (*fadeButton);
        }

        // paint() draws no waits for a group, so a group gets no button to edit them.
        if (! cue->isGroup())
        {
            waitButton = makeRowButton ("waitButton", "Change Wait Times", EmbeddedImages::TimeIcon);
            waitButton->addListener (this);
            addAndMakeVisible (*waitButton);
        }
    }
}

CueListUiItemContent::~CueListUiItemContent() = default;

// Two steps that can each fail: the item may have been deleted, and a living item may have lost
// its cue. Callers must test the result.
Cue* CueListUiItemContent::getCue() const
{
    auto* owner = item.get();
    return owner != nullptr ? owner->getCue() : nullptr;
}

// The order of the tests is the priority: a cue that is both next and running gets the next-cue
// colour, and a running current cue the running colour.
juce::Colour CueListUiItemContent::getBaseColour (const Cue& cue)
{
    if (cue.isNextCue())
        return juce::Colour (nextCueColour);
    if (cue.isRunning())
        return juce::Colour (runningColour);
    if (cue.isCurrentCue())
        return juce::Colour (currentCueColour);
    return juce::Colour (idleColour);
}

void CueListUiItemContent::resized()
{
    const auto w = (double) getWidth();
    const auto h = (double) getHeight();
    const auto cellHeight = getHeight() - 4;
    // Example for a 600 x 20 row that is no group: s is 14, the name cell runs from 30 to 240 and
    // the wait button starts at 600 - 238 = 362. The time cell then spans 254 to 362, the pre-wait
    // 376 to 488 and the post-wait 488 to 600. A group differs in its number cell, 34 wide instead
    // of 1, which pushes the rest to the right.
    const auto s = juce::roundToInt (0.7 * h);

    auto* cue = getCue();
    const bool group = cue != nullptr && cue->isGroup();

    const auto numberWidth = group ? juce::roundToInt (1.7 * h) : 1;
    numberCell = { s, 2, numberWidth, cellHeight };
    iconCell = { numberCell.getRight() + 2, 2, juce::roundToInt (0.5 * h), cellHeight };
    nameCell = { s + numberWidth + juce::roundToInt (0.75 * h), 2, juce::roundToInt (0.35 * w), cellHeight };

    const auto nameRight = nameCell.getRight();
    const auto waitLeft = getWidth() - juce::roundToInt (0.66 * (w - nameRight)) + s;
    const auto waitButtonX = waitLeft - s;
    const auto buttonY = (getHeight() - s) / 2;

    // On a narrow row the wait button can start left of this cell; the width is then held at 0
    // instead of going negative.
    timeCell = { nameRight + s, 2, juce::jmax (0, waitButtonX - (nameRight + s)), cellHeight };

    const auto waitWidth = juce::jmax (0, getWidth() - waitLeft);
    preWaitCell = { waitLeft, 2, waitWidth / 2, cellHeight };
    // Takes what the first half leaves, so an odd width loses no pixel: 225 becomes 112 and 113.
    postWaitCell = { waitLeft + waitWidth / 2, 2, waitWidth - waitWidth / 2, cellHeight };

    if (fadeButton != nullptr)
        fadeButton->setBounds (nameRight, buttonY, s, s);
    if (waitButton != nullptr)
        waitButton->setBounds (waitButtonX, buttonY, s, s);
}

void CueListUiItemContent::drawTimeText (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> cell) const
{
    // The row's font where the cell is wide enough, else smaller, so that
    // neighbouring times never run into each other.
    juce::Font font (0.7f * (float) getHeight());
    const auto room = (float) (cell.getWidth() - 2 * timeTextMargin);
    // Height shrinks in proportion to the overflow: at 14 pixels, a text 120 wide with room for 94
    // drops to about 11. Below the minimum height it shrinks no further, and drawFittedText(),
    // barred from squeezing by the scale of 1, shortens the text instead.
    if (const auto width = font.getStringWidthFloat (text); width > room && room > 0.0f)
        font.setHeight (juce::jmax (minimumTimeFontHeight, font.getHeight() * room / width));

    g.setFont (font);
    g.drawFittedText (text, cell, juce::Justification::centred, 1, 1.0f);
}

// A running time is a bar filling from the left with the remaining time in white; an idle one is
// its full length as plain text, grey when zero. With total 8000, elapsed 2000 and a cell 112
// wide, the box is 104 wide, 26 of it filled, and the text shows 6000.
void CueListUiItemContent::paintTime (juce::Graphics& g, juce::Rectangle<int> cell, juce::int64 total,
                                      juce::int64 elapsed, bool running, juce::Colour idleText) const
{
    if (running)
    {
        const juce::Colour barColour (progressColour);
        const juce::Rectangle<int> box (cell.getX() + 4, cell.getY(), juce::jmax (cell.getWidth() - 8, 0),
                                        juce::jmax (cell.getHeight(), 0));
        // A total of zero would divide by zero; the clamp keeps the fill inside the box when
        // elapsed runs past the total.
        const auto fraction = total > 0 ? juce::jlimit (0.0, 1.0, (double) elapsed / (double) total) : 0.0;

        g.setColour (barColour);
        g.drawRect (box, 1);
        g.fillRect (box.withWidth (juce::roundToInt (fraction * box.getWidth())));
        g.setColour (juce::Colours::white);
        drawTimeText (g, formatCueTime (total - elapsed), cell);
        return;
    }

    g.setColour (total == 0 ? juce::Colour (zeroTimeColour) : idleText);
    drawTimeText (g, formatCueTime (total), cell);
}

void CueListUiItemContent::paint (juce::Graphics& g)
{
    auto* owner = item.get();
    auto* cue = getCue();
    if (owner == nullptr || cue == nullptr)
        return;

    const auto width = getWidth();
    const auto height = getHeight();
    const auto h = (float) height;
    const bool group = cue->isGroup();
    const auto base = getBaseColour (*cue);

    // The gradient ends at half height, so the lower half has the second colour throughout.
    if (group)
        g.setGradientFill (juce::ColourGradient (base.brighter (0.3f), 0.0f, 0.0f, base.brighter (0.1f), 0.0f,
                                                 h / 2.0f, false));
    else
        g.setColour (base);
    g.fillRect (getLocalBounds());

    if (owner->isSelected())
    {
        // Translucent, so the state colour still shows through on a selected row.
        g.setColour (juce::Colour (0x33ffffff));
        g.fillRect (getLocalBounds());
    }

    const juce::Rectangle<float> arrowArea (2.0f, h / 4.0f, h / 2.0f, h / 2.0f);
    if (group)
        if (auto* arrow = owner->isOpen() ? openArrow.get() : closedArrow.get())
            arrow->drawWithin (g, arrowArea, juce::RectanglePlacement::centred, 1.0f);

    // Painted before the waits: the post-wait cell reaches the right edge, so its bar or text goes
    // over this icon.
    if (cue->getTrigger().isActive() && triggerIcon != nullptr)
        triggerIcon->drawWithin (g, { (float) (width - height), h / 4.0f, h / 2.0f, h / 2.0f },
                                 juce::RectanglePlacement::centred, 1.0f);

    g.setColour (juce::Colours::black);
    g.drawRect (getLocalBounds(), 1);

    // True for the three state colours, which take black text, and false for the idle grey, which
    // takes white.
    const bool dark = base != juce::Colour (idleColour);
    const auto textColour = dark ? juce::Colours::black : juce::Colours::white;
    g.setFont (juce::Font (0.7f * h));
    g.setColour (textColour);

    if (group)
        g.drawFittedText (cue->getCueNumber(), numberCell, juce::Justification::centred, 1);

    if (typeIcon != nullptr)
        typeIcon->drawWithin (g, iconCell.toFloat(), juce::RectanglePlacement::centred, 1.0f);

    g.setColour (textColour);
    g.drawFittedText (cue->getDisplayName(), nameCell, juce::Justification::centredLeft, 2);

    if (group)
        return;

    if (cue->hasDuration())
    {
        const auto duration = cue->getDuration();
        const auto progress = cue->getProgress();
        // Progress of exactly 0 or 1 counts as idle and shows the full duration. In between it is
        // turned into elapsed time: 0.25 of 8000 is 2000.
        const bool running = progress > 0.0f && progress < 1.0f;
        paintTime (g, timeCell, duration, running ? (juce::int64) std::llround ((double) progress * (double) duration) : 0,
                   running, textColour);
    }

    // A wait runs strictly between 0 and its length: 1200 of 3000 shows a bar at 40 percent and
    // 1800 left, while 3000 of 3000 shows the plain wait again.
    const auto paintWait = [&] (juce::Rectangle<int> cell, juce::int64 wait, juce::int64 elapsed) {
        const bool running = wait > 0 && elapsed > 0 && elapsed < wait;
        paintTime (g, cell, wait, running ? elapsed : 0, running, textColour);
    };
    paintWait (preWaitCell, cue->getPreWait(), cue->getPreWaitElapsed());
    paintWait (postWaitCell, cue->getPostWait(), cue->getPostWaitElapsed());
}

void CueListUiItemContent::buttonClicked (juce::Button* button)
{
    auto* owner = item.get();
    if (owner == nullptr)
        return;

    // Either member may be null, but the clicked button is not, so a missing one can't match. The
    // area is in screen coordinates, as showTimeEditor() expects.
    if (button == fadeButton.get())
        owner->showTimeEditor (DropDownTimeEditor::fadeMode, button->getScreenBounds());
    else if (button == waitButton.get())
        owner->showTimeEditor (DropDownTimeEditor::waitMode, button->getScreenBounds());
}
