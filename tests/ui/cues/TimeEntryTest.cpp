/*
 * Checks how typed time text becomes milliseconds, and how the drop-down time editor writes such
 * times into a cue as the user types. The parsing tests call readMilliseconds directly and pair it
 * with formatCueTime for the way there and back. The editor tests type into the fields of a real
 * cue and run the message loop, because a text editor tells its listeners later. The last test
 * puts the editor into a call-out box and is skipped where there is no display.
 */
#include "cues/actions/CommentCue.h"
#include "cues/list/Cue.h"
#include "cues/list/CueGroup.h"
#include "support/TestHelpers.h"
#include "ui/cues/DropDownTimeEditor.h"
#include "ui/cues/TimecodeEditor.h"
#include <gtest/gtest.h>
#include <limits>

namespace
{
/** Types into the editor as the keyboard would: the text replaces the
    selection and the listeners hear about it asynchronously. */
void type (juce::TextEditor& editor, const juce::String& text)
{
    editor.insertTextAtCaret (text);
    // A fixed wait suits the case where typing should have no effect, since there is no condition
    // to wait for.
    TestHelpers::runMessageLoopFor (20);
}

// Waits for the effect of the typing and not for a fixed time, and on failure reports what was
// typed and what the field shows.
void typeUntil (juce::TextEditor& editor, const juce::String& text, const std::function<bool()>& written)
{
    editor.insertTextAtCaret (text);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil (written)) << text << " -> " << editor.getText();
}
} // namespace

TEST (TimecodeText, ReadsSecondsOrColonFieldsFromTheRight)
{
    constexpr auto most = std::numeric_limits<juce::int64>::max();
    // Fields are weighed from the right: "01:02:05:50" is 3600000 + 120000 + 5000 + 500. Signs
    // count before the total is limited, so "0:2:-50" is 2000 - 500 = 1500, while "-1:01:00" comes
    // to -59000 and gives 0. Exponents are not read, so "1e400" stops after the 1.
    const std::pair<const char*, juce::int64> cases[] = {
        { "90", 90000 },
        { "1.5", 1500 },
        { "1.29", 1290 },
        { "  +2.0005", 2001 },      // rounded to the nearest millisecond
        { "3 seconds", 3000 },     // read as far as it goes
        { "00:00:05:00", 5000 },
        { "01:02:05:50", 3725500 },
        { "02:05:50", 125500 },    // minutes, seconds, hundredths
        { "1:30", 1300 },          // seconds, hundredths
        { "5:", 5000 },
        { ":", 0 },
        { "1:234", 3340 },         // hundredths above 99 are not limited
        { "9:01:02:05:50", 3725500 }, // fields left of the fourth are ignored
        { " 1x:2", 1020 },
        { "", 0 },
        { "abc", 0 },
        { ".", 0 },
        // A time is never negative.
        { "-5", 0 },
        { "-1:01:00", 0 },
        { "0:2:-50", 1500 },
        // Huge fields saturate instead of wrapping around in 32 or 64 bits.
        { "99999999999999999999999", most },
        { "3000000:00:00:00", 3000000LL * 3600000LL },
        { "99999999999999999999:00:00:00", most },
        { "5000000000:00", 5000000000000LL },
        { "1e400", 1000 },
    };

    for (const auto& [text, ms] : cases)
        EXPECT_EQ (TimecodeEditor::readMilliseconds (juce::String (text)), ms) << '"' << text << '"';

    TimecodeEditor editor ("time");
    editor.setText ("1:30");
    EXPECT_EQ (TimecodeEditor::readMilliseconds (editor), 1300);
    EXPECT_FALSE (editor.isMultiLine());
    EXPECT_FALSE (editor.isReadOnly());
}

TEST (TimecodeText, EveryShownTimeReadsBackTruncatedToHundredths)
{
    // The seed is fixed, so a failing time turns up again on the next run.
    juce::Random random (77);
    juce::Array<juce::int64> times { 0, 9, 10, 999, 1290, 59999, 60000, 3599999, 3725500, 7500000, 360000000,
                                     99LL * 3600000 + 3599999, 1000LL * 3600000 };
    // The mask keeps the low 40 bits, which makes every value non-negative and reaches times of
    // several hundred thousand hours, far beyond two hour digits.
    for (int i = 0; i < 200; ++i)
        times.add (random.nextInt64() & 0xffffffffffLL);

    // The shown text ends at hundredths, so the last millisecond digit is lost and not rounded:
    // 999 reads back as 990.
    for (auto ms : times)
        EXPECT_EQ (TimecodeEditor::readMilliseconds (formatCueTime (ms)), ms - ms % 10) << ms;
}

TEST (DropDownTimeEditor, WaitModeOpensSelectedAndWritesEachKeystroke)
{
    // The cue belongs to a group so that it can be deleted later while the editor is still open.
    CueGroup parent;
    auto* cue = new CommentCue();
    parent.insertCue (cue, 0, false);
    cue->setPreWait (1500);
    cue->setPostWait (0);

    struct : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } changes;
    cue->addChangeListener (&changes);

    DropDownTimeEditor editor (cue, DropDownTimeEditor::waitMode);
    editor.setSize (200, 50);
    EXPECT_EQ (editor.getFirstEditor().getText(), "00:00:01:50");
    // All 11 characters are selected, so the first key typed replaces the whole time.
    EXPECT_EQ (editor.getFirstEditor().getHighlightedRegion(), juce::Range<int> (0, 11));
    EXPECT_EQ (editor.getSecondEditor().getText(), "00:00:00:00");
    EXPECT_EQ (editor.getFirstLabel().getText(), "Pre Wait Time");
    EXPECT_EQ (editor.getSecondLabel().getText(), "Post Wait Time");
    EXPECT_TRUE (editor.getSecondEditor().isVisible());
    // Two fields of 96 with a gap of 8 fill the width of 200.
    EXPECT_EQ (editor.getFirstEditor().getBounds(), juce::Rectangle<int> (0, 15, 96, 24));
    EXPECT_EQ (editor.getSecondEditor().getBounds(), juce::Rectangle<int> (104, 15, 96, 24));

    typeUntil (editor.getFirstEditor(), "2", [&] { return cue->getPreWait() == 2000; });
    EXPECT_GT (changes.count, 0);
    // The caret stands behind the "2", so the field now reads "2:30", two seconds and 30
    // hundredths.
    typeUntil (editor.getFirstEditor(), ":30", [&] { return cue->getPreWait() == 2300; });

    editor.getSecondEditor().selectAll();
    typeUntil (editor.getSecondEditor(), "1:30", [&] { return cue->getPostWait() == 1300; });
    EXPECT_EQ (cue->getPreWait(), 2300);

    // The cue is deleted while the editor is open: typing changes nothing.
    cue->removeChangeListener (&changes);
    // The listener is taken off first, because the cue is gone after this call. The typing that
    // follows must then find no cue to write to.
    parent.removeCue (cue, true);
    type (editor.getFirstEditor(), "7");
}

TEST (DropDownTimeEditor, FadeModeShowsOneWideFieldAndWritesTheFadeTime)
{
    CommentCue cue;
    cue.setDuration (2 * 3600000 + 5 * 60000);

    DropDownTimeEditor editor (&cue, DropDownTimeEditor::fadeMode);
    editor.setSize (200, 50);
    EXPECT_EQ (editor.getFirstEditor().getText(), "02:05:00:00");
    EXPECT_EQ (editor.getFirstLabel().getText(), "Fade Time");
    EXPECT_FALSE (editor.getSecondEditor().isVisible());
    EXPECT_FALSE (editor.getSecondLabel().isVisible());
    EXPECT_EQ (editor.getFirstEditor().getBounds(), juce::Rectangle<int> (0, 15, 194, 24));

    // The stored fade time is the cue's duration, as the next check shows.
    typeUntil (editor.getFirstEditor(), "1.29", [&] { return cue.getFadeTime() == 1290; });
    EXPECT_EQ (formatCueTime (cue.getDuration()), "00:00:01:29");
    EXPECT_EQ (cue.getPreWait(), 0);
}

TEST (DropDownTimeEditor, ReturnInEitherFieldClosesTheCallOutAndKeepsTheValues)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    for (int field = 0; field < 2; ++field)
    {
        CommentCue cue;
        auto content = std::make_unique<DropDownTimeEditor> (&cue, DropDownTimeEditor::waitMode);
        content->setSize (200, 50);
        auto* editor = content.get();
        // The box takes over the content, so the plain editor pointer is good only while the box
        // is open. The SafePointer turns null when the box is deleted, which is how the test sees
        // it close.
        juce::Component::SafePointer<juce::CallOutBox> box (
            &juce::CallOutBox::launchAsynchronously (std::move (content), { 300, 300, 20, 20 }, nullptr));
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return box != nullptr && box->isShowing(); }));

        auto& target = field == 0 ? editor->getFirstEditor() : editor->getSecondEditor();
        target.setText ("4");
        EXPECT_TRUE (target.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return box == nullptr; })) << field;
        // The editor is gone by now, but the cue lives in the loop body and can still be read.
        EXPECT_EQ (field == 0 ? cue.getPreWait() : cue.getPostWait(), 4000) << field;
    }
}
