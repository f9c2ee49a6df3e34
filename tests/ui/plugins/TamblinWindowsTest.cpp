// Tamblin's windows as a musician finds them: the real scanner, started as
// Velarion starts it, with its real folder dialog (no scripted answer),
// looked at from outside through the X display and clicked with XTest.
#include "base/AppData.h"
#include "plugins/TestPlugins.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "support/TimedProcess.h"
#include "ui/FakeMouse.h"
#include "ui/shell/VelarionProcess.h"
#include <gtest/gtest.h>

namespace
{
constexpr int timeLimitMs = TestHelpers::generousMs (5000);

juce::String describe (const std::vector<XWindows::Window>& windows)
{
    juce::StringArray seen;
    for (const auto& w : windows)
        seen.add ("\"" + w.name + "\" " + juce::String (w.width) + "x" + juce::String (w.height) + "+"
                  + juce::String (w.x) + "+" + juce::String (w.y) + (w.mapped ? "" : " (unmapped)"));
    return seen.joinIntoString (", ");
}

juce::Rectangle<int> screenArea()
{
    juce::Rectangle<int> area;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        area = area.isEmpty() ? display.totalArea : area.getUnion (display.totalArea);
    return area;
}
} // namespace

// The folder dialog opens at its size (the 500 x 300 folder list and its
// buttons below it) on the screen; a click on its "Scan" button starts the
// scan, whose window shows at its own size while it runs; then Tamblin ends.
TEST (TamblinWindows, TheFolderDialogAndTheScanWindowOpenAtTheirSizeAndScanIsClickable)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "Tamblin needs a display";
    FakeMouse mouse;
    if (! mouse.isAvailable())
        GTEST_SKIP() << "no XTest extension (libXtst.so.6)";
    const auto tamblin = TestHelpers::buildFolder().getChildFile ("bin/Tamblin");
    ASSERT_TRUE (tamblin.existsAsFile()) << tamblin.getFullPathName();

    const TemporaryAppDataFolder appData; // Tamblin inherits its HOME
    const XWindows::KeyboardLock pointer; // the pointer is shared by the tests of this display

    // The folders the dialog offers: the last ones scanned, here a folder of
    // three test plug-ins, so the scan window stays a little while.
    const auto folder = appData.getHome().getChildFile ("vst3");
    ASSERT_TRUE (folder.createDirectory());
    for (auto name : { "VelarionTestGain", "VelarionTestTranspose", "VelarionTestLatency" })
    {
        const auto bundle = TestPlugins::file (PluginFormatList::vst3Index, name);
        if (! bundle.exists())
            GTEST_SKIP() << "the test plug-ins are not built";
        ASSERT_TRUE (bundle.createSymbolicLink (folder.getChildFile (bundle.getFileName()), true));
    }
    ASSERT_TRUE (getAppDataFolder().getChildFile ("Plugins.xml")
                     .replaceWithText ("<PROPERTIES><VALUE name=\"lastPluginScanPath_VST3\" val=\""
                                       + folder.getFullPathName() + "\"/></PROPERTIES>"));

    TimedProcess process;
    ASSERT_TRUE (process.start ({ tamblin.getFullPathName(), "childProcessMode", "scanVST3", "quitOnceScanned" }));
    const long pid = (long) process.getProcessId();

    // The dialog at its content's size at least, wholly on the screen.
    std::vector<XWindows::Window> dialogs;
    const bool dialogShown = VelarionProcess::waitUntil (
        [&] {
            dialogs = XWindows::named ("Select folders to scan...", pid);
            return dialogs.size() == 1 && dialogs[0].width >= 500 && dialogs[0].height >= 340;
        },
        timeLimitMs);
    ASSERT_TRUE (dialogShown) << "waited for the folder dialog at 500 x 340 or more; Tamblin's windows: "
                              << describe (XWindows::list()) << "\n"
                              << process.describe();
    const auto& dialog = dialogs[0];
    const juce::Rectangle<int> dialogArea (dialog.x, dialog.y, dialog.width, dialog.height);
    EXPECT_TRUE (screenArea().contains (dialogArea)) << describe (dialogs);

    // "Scan" and "Cancel" sit side by side, centred under the list: "Scan"
    // is the left one, in the bottom 40 pixels.
    const juce::Point<int> scanButton (dialogArea.getCentreX() - 50, dialogArea.getBottom() - 20);
    mouse.click (scanButton);

    // The scan window, while the scan runs: 520 x 200 inside its frame.
    std::vector<XWindows::Window> seen;
    bool scanWindowShown = false;
    const bool ended = VelarionProcess::waitUntil (
        [&] {
            for (const auto& w : XWindows::named ("Tamblin", pid))
            {
                seen.push_back (w);
                scanWindowShown = scanWindowShown || (w.width >= 520 && w.height >= 200);
            }
            return ! process.isRunning();
        },
        timeLimitMs);
    ASSERT_TRUE (ended) << "waited for Tamblin to end after \"Scan\" was clicked at " << scanButton.toString()
                        << "; its windows: " << describe (XWindows::list()) << "\n"
                        << process.describe();
    EXPECT_TRUE (process.exitedWith (0)) << process.describe();
    EXPECT_TRUE (scanWindowShown) << "the scan window as seen: " << describe (seen);
    // On a bare X server (the test display resets when its last client
    // goes) the framework's window-manager atoms exist only because Tamblin
    // made them: without, every window request failed with BadAtom.
    EXPECT_FALSE (process.describe().contains ("BadAtom")) << process.describe();
}
