/*
 * Checks the about box in three steps: the pure text of the system line, the fixed layout of a box
 * that stands alone, and the OK button inside a real dialog. Button clicks arrive as messages, so
 * the tests run the message loop before they look at the result.
 */
#include "ui/shell/AboutBox.h"
#include <gtest/gtest.h>

TEST (AboutBox, SystemInfoLineShowsMemoryInThousandsOfMebibytes)
{
    const auto built = juce::Time (2018, 9, 3, 12, 0); // 3 October 2018 (months count from 0)
    struct Case
    {
        int cpus;
        juce::int64 memoryMiB;
        const char* expected;
    };
    // The memory figure is an integer division by 1000, not 1024: 16384 gives 16, 65536 gives 65,
    // and 999 is cut to 0.
    for (const auto& c : { Case { 8, 16384, "2.3.0 - 64 bit Compiled 3 Oct 2018 - 8 Cores, 16GB Ram" },
                           Case { 4, 65536, "2.3.0 - 64 bit Compiled 3 Oct 2018 - 4 Cores, 65GB Ram" },
                           Case { 2, 8192, "2.3.0 - 64 bit Compiled 3 Oct 2018 - 2 Cores, 8GB Ram" },
                           Case { 1, 999, "2.3.0 - 64 bit Compiled 3 Oct 2018 - 1 Cores, 0GB Ram" } })
        EXPECT_EQ (AboutBox::makeSystemInfoLine ("2.3.0", built, c.cpus, c.memoryMiB), c.expected);
}

TEST (AboutBox, FixedLayoutHiddenCrashButtonAndOkOutsideADialog)
{
    AboutBox box;
    EXPECT_EQ (box.getWidth(), 600);
    EXPECT_EQ (box.getHeight(), 320);
    EXPECT_EQ (box.labelAppName.getText(), "Velarion :2.3.0");
    EXPECT_TRUE (box.labelVersion.getText().startsWith ("2.3.0 - 64 bit Compiled "));
    EXPECT_TRUE (box.labelVersion.getText().endsWith ("GB Ram"));
    EXPECT_FALSE (box.btnCrashLog.isVisible());

    box.setSize (900, 700);
    // The layout ignores the new size and still fits 600 x 320: 448 + 140 = 588 and 280 + 28 =
    // 308, 12 pixels short of each edge.
    EXPECT_EQ (box.btnOk.getBounds(), juce::Rectangle<int> (448, 280, 140, 28));
    EXPECT_EQ (box.labelTrademarks.getBounds(), juce::Rectangle<int> (16, 115, 568, 24));

    box.btnOk.triggerClick(); // no dialog around it: nothing happens
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

TEST (AboutBox, OkClosesTheDialogAroundIt)
{
    juce::DialogWindow::LaunchOptions options;
    options.content.setOwned (new AboutBox());
    options.dialogTitle = "About";
    // The dialog deletes itself once dismissed, taking the owned box with it; the safe pointer
    // then turns null, while a raw one would dangle.
    juce::Component::SafePointer<juce::DialogWindow> dialog (options.launchAsync());
    ASSERT_NE (dialog.getComponent(), nullptr);

    auto* box = dynamic_cast<AboutBox*> (dialog->getContentComponent());
    ASSERT_NE (box, nullptr);
    box->btnOk.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);
    EXPECT_EQ (dialog.getComponent(), nullptr);
}
