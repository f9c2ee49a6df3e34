/*
 * Puts the folder dialog's content in a real modal window to check what each button returns, then
 * paints it without a window to check the colour behind the buttons.
 */
#include "scanner/ScanFolderDialog.h"
#include "support/TestHelpers.h"
#include <gtest/gtest.h>

// The dialog as the real prompt service shows it: in a dialog window, kept
// in front, closed by its buttons with their results.
TEST (ScanFolderDialog, ButtonsCloseItsWindowWithTheirResults)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "no display";

    for (auto [buttonText, expected] : { std::pair { "Scan", 1 }, std::pair { "Cancel", 0 } })
    {
        ScanFolderDialog content (juce::FileSearchPath ("/usr/lib/vst3;/opt/vst3"));
        EXPECT_EQ (content.getPath().getNumPaths(), 2);

        juce::DialogWindow::LaunchOptions options;
        // The window only borrows content, a local declared before it and so destroyed after it.
        options.content.setNonOwned (&content);
        options.dialogTitle = "Select folders to scan...";
        std::unique_ptr<juce::DialogWindow> window (options.create());
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return window->isAlwaysOnTop(); }, 2000))
            << "the window is put on top once the message loop runs";
        EXPECT_GE (window->getWidth(), content.getWidth()) << "on top at its size";
        EXPECT_GE (window->getHeight(), content.getHeight()) << "on top at its size";

        // Neither button gives -1, so it marks a dialog that is still open.
        int result = -1;
        // The last argument keeps the window from deleting itself when dismissed, since the
        // unique_ptr owns it.
        window->enterModalState (true, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }), false);

        juce::Button* button = nullptr;
        // Only direct children are searched, so a button nested deeper would not be found.
        for (auto* child : content.getChildren())
            if (auto* b = dynamic_cast<juce::TextButton*> (child); b != nullptr && b->getButtonText() == buttonText)
                button = b;
        ASSERT_NE (button, nullptr) << buttonText;
        // The click is posted as a message, so result changes only once the loop below runs.
        button->triggerClick();

        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return result != -1; }, 2000)) << buttonText;
        EXPECT_EQ (result, expected) << buttonText;
    }
}

// Dark under its buttons too, whatever window holds it.
TEST (ScanFolderDialog, TheButtonBandIsDark)
{
    ScanFolderDialog content (juce::FileSearchPath ("/usr/lib/vst3"));
    const auto image = content.createComponentSnapshot (content.getLocalBounds());
    // Pixels outside the image read as transparent, so content must be at least 496 by 336.
    for (auto x : { 5, 100, 250, 400, 495 })
        EXPECT_EQ (image.getPixelAt (x, 335), juce::Colour (0xff3b3b3b)) << x;
}
