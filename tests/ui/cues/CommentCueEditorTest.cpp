// The "Comment" page: every keystroke names the cue, and a refresh never
// resets the text under the caret while the field has the focus.
#include "CueEditorRig.h"
#include "ui/cues/CommentCueEditor.h"
#include "ui/shell/VelarionProcess.h"

using CommentPage = CueEditorRig;

TEST_F (CommentPage, EachKeystrokeWritesTheCommentAndTheCuesName)
{
    auto* group = addGroup ("1");
    auto* comment = addComment (*group, "Old");
    settle();
    area.cueSelectionChanged ({ comment });
    auto* page = dynamic_cast<CommentCueEditor*> (area.getEditor()->getTabContentComponent (0));
    ASSERT_NE (page, nullptr);
    auto& field = page->getCommentField();
    EXPECT_EQ (field.getName(), "commentEditor");
    EXPECT_EQ (field.getText(), "Old");

    field.setText ({}, false);
    field.setCaretPosition (0);
    for (auto text : { "B", "a", "n", "d" })
        type (field, text);
    EXPECT_EQ (comment->getComment(), "Band");
    EXPECT_EQ (comment->getDisplayName(), "Band");
    EXPECT_EQ (field.getText(), "Band");

    // A name of its own wins over the comment.
    comment->setCueName ("Own");
    type (field, "!");
    EXPECT_EQ (comment->getComment(), "Band!");
    EXPECT_EQ (comment->getDisplayName(), "Own");

    // Without the focus, a change made elsewhere shows.
    comment->setComment ("Elsewhere");
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return field.getText() == "Elsewhere"; }));
}

TEST_F (CommentPage, WhileTheFieldHasTheFocusARefreshLeavesItAlone)
{
    auto* group = addGroup ("1");
    auto* comment = addComment (*group, "");
    settle();

    // On the desktop, out of the way of the windows other tests open.
    XWindows::KeyboardLock inputLock;
    area.setTopLeftPosition (1180, 640);
    area.addToDesktop (0);
    area.setVisible (true);
    area.toFront (true);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return area.isShowing() && area.getPeer() != nullptr; }));

    area.cueSelectionChanged ({ comment });
    auto* page = dynamic_cast<CommentCueEditor*> (area.getEditor()->getTabContentComponent (0));
    ASSERT_NE (page, nullptr);
    auto& field = page->getCommentField();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return field.isShowing(); }));
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
        if (! field.hasKeyboardFocus (true))
            field.grabKeyboardFocus();
        return field.hasKeyboardFocus (true);
    }));

    type (field, "Half typ");
    comment->setComment ("Elsewhere");
    TestHelpers::runMessageLoopFor (50);
    EXPECT_EQ (field.getText(), "Half typ");
    EXPECT_EQ (field.getCaretPosition(), 8);
    type (field, "ed");
    EXPECT_EQ (comment->getComment(), "Half typed");

    // Leaving the field writes what it holds.
    comment->setComment ("Elsewhere");
    page->textEditorFocusLost (field);
    EXPECT_EQ (comment->getComment(), "Half typed");
    area.cueSelectionChanged ({});
    area.removeFromDesktop();
}
