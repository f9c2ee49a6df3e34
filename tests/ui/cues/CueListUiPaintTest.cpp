/*
 * Paints cue rows off screen and compares their pixels and cell bounds with the expected colours
 * and sizes. The fixture puts one cue with settable running state and progress into a group. Each
 * painting test changes the cue or its list, then calls paintRow, which builds a new row from the
 * tree item and records its time cells. The pixel helpers take those recorded cells, so they must
 * be read after the painting they belong to. The last test reads the bounds straight from a row
 * without painting.
 */
#include "cues/CueTestSupport.h"
#include "ui/UiTestSupport.h"
#include "ui/cues/CueListUiItemContent.h"
#include "ui/cues/CueTreeRig.h"
#include "look/HalvendorLookAndFeel.h"

namespace
{
using UiTestSupport::countPixels;
using UiTestSupport::pixelIs;

/** An action cue whose running state and progress the test sets. */
struct PaintedCue : CueAction
{
    PaintedCue() : CueAction (27) {}
    // Holds even while the duration is set to 0, as in the zero time checks.
    bool hasDuration() const override { return true; }
    // Either source counts: the flag fakes a running cue at once, while a cue really started
    // reports it through the base class, as the pre-wait check needs.
    bool isRunning() const override { return runningNow || CueAction::isRunning(); }
    float getProgress() const override { return progress; }

    bool runningNow = false;
    float progress = 0.0f;
};

class CueRowPainting : public CueTreeRig
{
protected:
    void SetUp() override
    {
        CueTreeRig::SetUp();
        group = addGroup ("1");
        cue = new PaintedCue();
        group->insertCue (cue, -1, false);
        cue->setCueName ("Painted");
        // The tests look up tree items for the group and the cue, so the tree must have caught up
        // with the insertions first.
        settle();
    }

    juce::Image paintRow (Cue* c, int width = 600)
    {
        // The cue must already have an item in the tree, as the result is used without a check.
        auto* item = tree().findItemFor (c);
        CueListUiItemContent row (*item);
        row.setSize (width, item->getItemHeight());
        // Overwritten by every call. The three rectangles share a type, so their order has to
        // match the struct: time, pre-wait, post-wait.
        lastCells = { row.timeCell, row.preWaitCell, row.postWaitCell };
        return row.createComponentSnapshot (row.getLocalBounds(), true, 1.0f);
    }

    /** The brightest pixel of a cell: the colour of its text. */
    static juce::Colour brightest (const juce::Image& image, juce::Rectangle<int> cell)
    {
        // Starts from black and skips the outermost pixels of the cell, so its border does not
        // count. Smoothed glyph edges are darker than the text colour, which is why the brightest
        // pixel is taken and compared loosely.
        juce::Colour best (0xff000000);
        for (int y = cell.getY() + 1; y < cell.getBottom() - 1; ++y)
            for (int x = cell.getX() + 1; x < cell.getRight() - 1; ++x)
                if (image.getPixelAt (x, y).getBrightness() > best.getBrightness())
                    best = image.getPixelAt (x, y);
        return best;
    }

    /** Pixels of the progress colour along one line inside a cell's bar. */
    static int barPixels (const juce::Image& image, juce::Rectangle<int> cell)
    {
        // The strip is one pixel high, so the number of matching pixels is the filled width of the
        // bar, less the small inset on either side.
        return countPixels (image, { cell.getX() + 5, cell.getY() + 2, cell.getWidth() - 10, 1 },
                            juce::Colour (CueListUiItemContent::progressColour), 3);
    }

    UiTestSupport::ScopedDefaultLook<HalvendorLookAndFeel> look;
    CueGroup* group = nullptr;
    PaintedCue* cue = nullptr;
    struct
    {
        juce::Rectangle<int> time, preWait, postWait;
    } lastCells;
};
} // namespace

TEST_F (CueRowPainting, RowsTakeTheColourOfTheirCuesState)
{
    const juce::Colour idle (CueListUiItemContent::idleColour);
    struct Case
    {
        const char* state;
        std::function<void()> set;
        juce::Colour expected;
    };
    // The cases run in order and build on each other: "running" is painted with the current mark
    // still set, and "next" while still running. This fixes the precedence as next over running
    // over current. "selected" first undoes all three.
    const Case cases[] = {
        { "idle", [] {}, idle },
        { "current", [&] { cue->setCurrentCueMark (true); }, juce::Colour (CueListUiItemContent::currentCueColour) },
        { "running", [&] { cue->runningNow = true; }, juce::Colour (CueListUiItemContent::runningColour) },
        { "next", [&] { list->setNextCue (cue); }, juce::Colour (CueListUiItemContent::nextCueColour) },
        { "selected", [&] { list->setNextCue (nullptr); cue->runningNow = false; cue->setCurrentCueMark (false);
                            tree().findItemFor (cue)->setSelected (true, true); },
          idle.overlaidWith (juce::Colour (0x33ffffff)) },
    };

    for (const auto& c : cases)
    {
        c.set();
        const auto image = paintRow (cue);
        EXPECT_TRUE (pixelIs (image, 10, 15, c.expected, 2)) << c.state;
        EXPECT_TRUE (pixelIs (image, 0, 0, juce::Colours::black)) << c.state;
    }

    // A group row: a gradient from brighter by 0.3 at the top to brighter by
    // 0.1 from half height on.
    tree().clearSelectedItems();
    const auto image = paintRow (group);
    // The group row is 35 high, so the gradient ends at 17.5. Row 1 is 1/17.5, about 6 percent, of
    // the way down, and row 25 is past the end. At x 595 no text is in the way.
    EXPECT_TRUE (pixelIs (image, 595, 1, idle.brighter (0.3f).interpolatedWith (idle.brighter (0.1f), 1.0f / 17.5f), 2));
    EXPECT_TRUE (pixelIs (image, 595, 25, idle.brighter (0.1f), 2));
}

TEST_F (CueRowPainting, ZeroTimesAreGreyAndRunningTimesShowABarThatGrows)
{
    const juce::Colour grey (CueListUiItemContent::zeroTimeColour);
    cue->setPreWait (0);
    cue->setPostWait (2000);
    cue->setDuration (0);

    auto image = paintRow (cue);
    EXPECT_TRUE (UiTestSupport::near (brightest (image, lastCells.preWait), grey, 12));
    EXPECT_TRUE (UiTestSupport::near (brightest (image, lastCells.time), grey, 12));
    EXPECT_TRUE (UiTestSupport::near (brightest (image, lastCells.postWait), juce::Colours::white, 12));
    EXPECT_EQ (barPixels (image, lastCells.postWait), 0);

    // A running fade: the bar fills from the left as the progress grows; at
    // the end the cell shows the whole duration again.
    cue->setDuration (4000);
    cue->runningNow = true;
    // Below any possible count, so the first bar passes the growth check as well.
    int previous = -1;
    for (float progress : { 0.25f, 0.5f, 0.75f })
    {
        cue->progress = progress;
        image = paintRow (cue);
        // The bar lies 4 pixels inside the cell on each side. In a row of 600 by 30 the time cell
        // is 97 wide, so the bar has 89 and a progress of 0.25 fills about 22. The counted strip
        // is 2 narrower, which the tolerance of 4 covers.
        const auto box = lastCells.time.getWidth() - 8;
        const auto filled = barPixels (image, lastCells.time);
        EXPECT_NEAR (filled, progress * (float) box, 4.0f) << progress;
        EXPECT_GT (filled, previous);
        previous = filled;
    }
    cue->progress = 1.0f;
    image = paintRow (cue);
    EXPECT_EQ (barPixels (image, lastCells.time), 0);

    // A running pre-wait, ticked as the list would: half of it has passed.
    cue->runningNow = false;
    cue->setPreWait (1000);
    TestCueHost host;
    cue->start (*dataModule);
    for (int i = 0; i < 100; ++i)
        cue->tick (host, *dataModule);
    // A hundred ticks pass 500 ms, 5 ms each, which is half of the 1000 set. If that failed, the
    // bar width below would mean nothing.
    ASSERT_EQ (cue->getPreWaitElapsed(), 500);
    image = paintRow (cue);
    EXPECT_NEAR (barPixels (image, lastCells.preWait), (lastCells.preWait.getWidth() - 8) / 2, 4);
    EXPECT_EQ (barPixels (image, lastCells.postWait), 0);
}

TEST_F (CueRowPainting, CellsAndButtonsFollowTheRowSize)
{
    auto* item = tree().findItemFor (cue);
    CueListUiItemContent row (*item);
    row.setSize (600, 30);

    // s = 0.7 H = 21; the name cell is 0.35 W wide after 1 + 0.75 H.
    EXPECT_EQ (row.numberCell, juce::Rectangle<int> (21, 2, 1, 26));
    EXPECT_EQ (row.iconCell, juce::Rectangle<int> (24, 2, 15, 26));
    EXPECT_EQ (row.nameCell, juce::Rectangle<int> (44, 2, 210, 26));
    ASSERT_NE (row.getFadeButton(), nullptr);
    ASSERT_NE (row.getWaitButton(), nullptr);
    EXPECT_EQ (row.getFadeButton()->getBounds(), juce::Rectangle<int> (254, 4, 21, 21));
    // The name cell ends at 254, leaving 346. 0.66 of that is 228.36, rounded to 228, so the wait
    // button starts at 372 and the pre-wait cell at 393. The time cell fills the gap from 275,
    // after the fade button, to 372.
    const auto waitLeft = 600 - juce::roundToInt (0.66 * (600 - 254)) + 21;
    EXPECT_EQ (row.getWaitButton()->getBounds(), juce::Rectangle<int> (waitLeft - 21, 4, 21, 21));
    EXPECT_EQ (row.preWaitCell.getX(), waitLeft);
    EXPECT_EQ (row.postWaitCell.getRight(), 600);
    EXPECT_EQ (row.timeCell.getX(), 275);
    EXPECT_EQ (row.timeCell.getRight(), waitLeft - 21);
    EXPECT_EQ (row.getFadeButton()->getTooltip(), "Change Fade Time");
    EXPECT_EQ (row.getWaitButton()->getTooltip(), "Change Wait Times");

    // Groups have neither button; they are numbered in a wider cell.
    CueListUiItemContent groupRow (*tree().findItemFor (group));
    groupRow.setSize (600, 35);
    EXPECT_EQ (groupRow.getFadeButton(), nullptr);
    EXPECT_EQ (groupRow.getWaitButton(), nullptr);
    EXPECT_EQ (groupRow.numberCell.getWidth(), 60);

    // Clicks on the row reach the tree; only the buttons take their own.
    bool self = true, children = false;
    row.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_TRUE (children);
}
