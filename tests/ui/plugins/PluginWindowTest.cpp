#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "base/ProgramSettings.h"
#include "engine/hosting/PluginContainer.h"
#include "engine/ids/ProjectIds.h"
#include "engine/ids/SettingsKeys.h"
#include "library/DataModule.h"
#include "library/plugins/PluginSlots.h"
#include "library/plugins/PluginManager.h"
#include "library/plugins/ThumbnailFile.h"
#include "plugins/TestPlugins.h"
#include "support/ScriptedPrompts.h"
#include "support/TemporaryAppDataFolder.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "look/HalvendorLookAndFeel.h"
#include "look/ModalPromptService.h"
#include "ui/FakeMouse.h"
#include "ui/shell/VelarionProcess.h"
#include "ui/options/PluginWindowMeter.h"
#include "ui/plugins/PluginUIWindow.h"
#include "ui/plugins/PluginWindow.h"
#include "ui/plugins/PluginWindowMainComp.h"
#include "ui/plugins/PluginWindowManager.h"
#include "ui/plugins/ThumbnailTimer.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

// Plug-in windows of the test plug-ins on the display: the editor under its
// header, the header's layouts, the windows a view set keeps, and closing
// windows while a cue recalls view sets.

namespace
{
class PluginWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! TestHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";
        windows.addNewViewSet (false);
        windows.recallViewSet (0);
        windows.getViewSet (0)->ViewSetId = 1;
    }

    void TearDown() override
    {
        dataModule->removeProcessorAddRemoveListener (&windows);
        if (auto* set = windows.getActiveViewSet())
            set->hideAllWindows();
        CommandManager::release();
    }

    /** A test plug-in added to the graph, or null when it is not built. */
    PluginContainer* add (const juce::String& name, int format = PluginFormatList::vst3Index,
                          ProcessorChain* chain = nullptr)
    {
        auto type = TestPlugins::describe (dataModule->getPluginManager().getFormatManager(), format, name);
        if (type == nullptr)
            return nullptr;
        auto* slot = dataModule->getPluginSlots().addPlugin (*type, true, chain);
        if (slot != nullptr && chain != nullptr)
            chain->addPlugin (slot, -1);
        return slot;
    }

    PluginWindow* windowOf (PluginContainer* plugin, ViewSet* set = nullptr)
    {
        set = set != nullptr ? set : windows.getActiveViewSet();
        auto* item = set->findItem (plugin);
        return item != nullptr ? item->getWindow() : nullptr;
    }

    /** Plug-in header windows on the desktop. */
    static int countWindowsOnDesktop()
    {
        int count = 0;
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (dynamic_cast<PluginWindow*> (desktop.getComponent (i)) != nullptr)
                ++count;
        return count;
    }

    template <typename Type>
    static Type* child (PluginWindow* window, const juce::String& id)
    {
        return dynamic_cast<Type*> (window->getHeader()->findChildWithID (id));
    }

    UiTestSupport::ScopedDefaultLook<HalvendorLookAndFeel> look;
    TemporaryAppDataFolder folder;
    ScriptedPrompts prompts;
    DataModule::Ptr dataModule = new DataModule (std::make_unique<PluginManager>());
    PluginWindowManager windows { dataModule.get() };
};

#define ADD_OR_SKIP(variable, ...)                                     \
    auto* variable = add (__VA_ARGS__);                                \
    if (variable == nullptr)                                           \
        GTEST_SKIP() << "the test plug-ins are not built";
} // namespace

TEST_F (PluginWindowTest, TheEditorStaysUnderItsHeaderWhenTheHeaderMoves)
{
    ADD_OR_SKIP (plugin, "VelarionTestWideEditor")
    auto* set = windows.getActiveViewSet();
    set->showPlugin (plugin);
    auto* window = windowOf (plugin);
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (plugin->isPluginWindowShown());
    auto* editorWindow = window->getEditorWindow();
    ASSERT_EQ (editorWindow->getWidth(), 600);
    ASSERT_EQ (editorWindow->getHeight(), 300);
    EXPECT_EQ (editorWindow->getName(), plugin->getName() + "UI");
    EXPECT_EQ (window->getName(), plugin->getName());

    window->setTopLeftPosition (200, 150);
    EXPECT_EQ (editorWindow->getPosition(), juce::Point<int> (201, 150 + 33 + 2));

    // The set follows the window.
    auto* item = set->findItem (plugin);
    EXPECT_EQ (juce::Point<int> (item->x, item->y), juce::Point<int> (200, 150));
    EXPECT_EQ (item->width, window->getWidth());

    // The screen shows the editor's colour right under the header.
    const auto shot = UiTestSupport::grabWhen (*editorWindow, [] (const juce::Image& image) {
        return UiTestSupport::countPixels (image, image.getBounds(), TestPlugins::wideEditorColour, 3)
               > image.getWidth() * image.getHeight() * 9 / 10;
    });
    UiTestSupport::saveArtefact (UiTestSupport::grabScreen ({ 180, 130, 660, 380 }), "PluginWindowMoved.png");
    ASSERT_TRUE (shot.isValid());
    EXPECT_GT (UiTestSupport::countPixels (shot, shot.getBounds(), TestPlugins::wideEditorColour, 3),
               shot.getWidth() * shot.getHeight() * 9 / 10);

    // The editor window moved by the desktop takes the header along.
    editorWindow->setTopLeftPosition (301, 400);
    EXPECT_EQ (window->getPosition(), juce::Point<int> (300, 400 - 33 - 2));
}

TEST_F (PluginWindowTest, TheHeaderFollowsTheEditorWidthAndTheButtonsOption)
{
    struct Case
    {
        const char* name;
        juce::Point<int> editorSize;
        int headerWidth, headerHeight;
        bool twoRows;
    };
    const Case cases[] = {
        { "VelarionTestWideEditor", { 600, 300 }, 601, 33, false },
        { "VelarionTestNarrowEditor", { 300, 200 }, 301, 66, true },
        { "VelarionTestNoEditor", { 100, 100 }, 101, 66, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ADD_OR_SKIP (plugin, c.name)
        auto* set = windows.getActiveViewSet();
        set->showPlugin (plugin);
        auto* window = windowOf (plugin);
        ASSERT_NE (window, nullptr);
        auto* header = window->getHeader();
        const auto editor = window->getEditorWindow()->getBounds();
        EXPECT_EQ (editor.getWidth(), c.editorSize.x);
        EXPECT_EQ (editor.getHeight(), c.editorSize.y);
        EXPECT_EQ (window->getEditor() != nullptr, c.editorSize.x != 100);
        EXPECT_EQ (header->getWidth(), c.headerWidth);
        EXPECT_EQ (header->getHeight(), c.headerHeight);
        EXPECT_EQ (header->isTwoRows(), c.twoRows);
        EXPECT_EQ (editor.getY(), window->getY() + c.headerHeight + 2);

        const int w = header->getWidth();
        auto* power = child<juce::Button> (window, "powerButton");
        auto* meters = child<PluginWindowMeter> (window, "meters");
        auto* type = child<juce::Label> (window, "typeLabel");
        ASSERT_NE (power, nullptr);
        ASSERT_NE (meters, nullptr);
        if (c.twoRows)
        {
            EXPECT_EQ (power->getBounds(), juce::Rectangle<int> (w - 110, 32, 27, 27));
            EXPECT_EQ (meters->getRight(), power->getX() - 4);
        }
        else
        {
            EXPECT_EQ (power->getBounds(), juce::Rectangle<int> (w - 190, 1, 30, 30));
            EXPECT_LE (meters->getRight(), power->getX());
            EXPECT_EQ (type->getRight(), meters->getX());
        }

        // "Show buttons in plugin window" off: 16 pixels, the editor moves up.
        plugin->setWindowButtonsHidden (true);
        plugin->notifyProcessorChanged();
        EXPECT_EQ (header->getHeight(), 16);
        EXPECT_FALSE (power->isVisible());
        EXPECT_FALSE (meters->isVisible());
        EXPECT_TRUE (child<juce::Button> (window, "closeButton")->isVisible());
        EXPECT_EQ (window->getEditorWindow()->getY(), window->getY() + 16 + 2);
        set->setPluginWindowVisible (plugin, false);
    }
}

TEST_F (PluginWindowTest, AHeaderInAChainShowsItsStripeAndRenamesOnlyThePlugin)
{
    auto* chains = dataModule->getAudioCore() != nullptr ? &dataModule->getAudioCore()->getChainManager() : nullptr;
    ASSERT_NE (chains, nullptr);
    auto* drums = chains->createChain ("Drums", {}, false, {}, false);
    ASSERT_NE (drums, nullptr);
    drums->setColour (juce::Colour (0xffd02020));
    ADD_OR_SKIP (plugin, "VelarionTestWideEditor", PluginFormatList::vst3Index, drums)
    plugin->setProcessorName ("Verb", false);

    windows.getActiveViewSet()->showPlugin (plugin);
    auto* window = windowOf (plugin);
    ASSERT_NE (window, nullptr);
    auto* name = child<juce::Label> (window, "plugNameLabel");
    ASSERT_NE (name, nullptr);
    EXPECT_EQ (name->getText(), "Drums - Verb");
    EXPECT_EQ (name->getX(), PluginWindowMainComp::stripeWidth);

    const auto picture = window->getHeader()->createComponentSnapshot ({ 0, 0, 15, 33 });
    EXPECT_TRUE (UiTestSupport::pixelIs (picture, 7, 16, juce::Colour (0xffd02020)));

    // The editor holds the plug-in's own name; what the user leaves becomes it.
    name->showEditor();
    auto* editor = name->getCurrentTextEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getText(), "Verb");
    editor->setText ("Reverb", false);
    name->hideEditor (false);
    EXPECT_EQ (plugin->getName(), "Reverb");
    EXPECT_EQ (name->getText(), "Drums - Reverb");
}

TEST_F (PluginWindowTest, ButtonsAndSelectionAreBoundToThePlugin)
{
    ADD_OR_SKIP (plugin, "VelarionTestNarrowEditor")
    windows.getActiveViewSet()->showPlugin (plugin);
    auto* window = windowOf (plugin);
    ASSERT_NE (window, nullptr);

    struct Case
    {
        const char* id;
        std::function<bool()> flag;
    };
    const Case cases[] = {
        { "powerButton", [plugin] { return plugin->isProcessingEnabled(); } },
        { "bypassButton", [plugin] { return plugin->isBypassed(); } },
        { "audioMuteButton", [plugin] { return plugin->isAudioMuted(); } },
        { "midiMuteButton", [plugin] { return plugin->isMidiMuted(); } },
        { "isoButton", [plugin] { return plugin->isIsolated(); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.id);
        auto* button = child<juce::Button> (window, c.id);
        ASSERT_NE (button, nullptr);
        const bool before = c.flag();
        EXPECT_EQ (button->getToggleState(), before);
        juce::ModifierKeys::currentModifiers = {};
        button->triggerClick();
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return c.flag() != before; }));
        EXPECT_EQ (button->getToggleState(), ! before);
    }

    // A click on the header selects the plug-in and lights the header.
    windows.pluginSelection.deselectAll();
    EXPECT_FALSE (plugin->isSelected());
    window->mouseDown (UiTestSupport::mouseEventAt (*window, { 5.0f, 5.0f }));
    window->mouseUp (UiTestSupport::mouseEventAt (*window, { 5.0f, 5.0f }));
    EXPECT_EQ (windows.pluginSelection.getFirst(), static_cast<VrProcessorBase*> (plugin));
    EXPECT_TRUE (plugin->isSelected());
    const auto lit = window->createComponentSnapshot (window->getLocalBounds());
    EXPECT_TRUE (UiTestSupport::pixelIs (lit, 0, 0, juce::Colour (0xff29aae1)));
    EXPECT_TRUE (UiTestSupport::pixelIs (lit, window->getWidth() / 2, window->getHeight() - 3, PluginWindow::selectedFill()));
    EXPECT_EQ (PluginWindow::selectedFill(), juce::Colour (0xff5a5a5a));
    EXPECT_EQ (PluginWindow::unselectedFill(), juce::Colour (0xff383838));

    // The close button closes the window and keeps its place on the plug-in.
    window->setTopLeftPosition (240, 260);
    child<juce::Button> (window, "closeButton")->triggerClick();
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! plugin->isPluginWindowShown(); }));
    EXPECT_EQ (windowOf (plugin), nullptr);
    EXPECT_TRUE (windows.getActiveViewSet()->findItem (plugin)->hidden);
    EXPECT_EQ (plugin->getWindowPosition(), juce::Point<int> (240, 260));

    // A set that never showed the plug-in opens it where it was last.
    auto* fresh = windows.addNewViewSet (true);
    fresh->showPlugin (plugin);
    ASSERT_NE (windowOf (plugin, fresh), nullptr);
    EXPECT_EQ (windowOf (plugin, fresh)->getPosition(), juce::Point<int> (240, 260));
}

TEST_F (PluginWindowTest, RecallingAnotherSetAndBackKeepsTheSharedWindowObjects)
{
    ADD_OR_SKIP (shared, "VelarionTestWideEditor")
    ADD_OR_SKIP (onlyFirst, "VelarionTestNarrowEditor")
    auto* first = windows.getActiveViewSet();
    first->showPlugin (shared);
    first->showPlugin (onlyFirst);
    windowOf (shared)->setTopLeftPosition (100, 100);

    // The copy becomes active and takes the windows over.
    auto* sharedWindow = windowOf (shared);
    windows.cloneViewSet (first);
    auto* second = windows.getActiveViewSet();
    ASSERT_NE (second, first);
    EXPECT_EQ (second->name, first->name + " Copy");
    EXPECT_EQ (windowOf (shared, second), sharedWindow);
    second->setPluginWindowVisible (onlyFirst, false);
    EXPECT_EQ (windowOf (onlyFirst, second), nullptr);
    sharedWindow->setTopLeftPosition (400, 300);

    windows.recallViewSet (0);
    EXPECT_EQ (windowOf (shared, first), sharedWindow) << "kept, not closed and reopened";
    EXPECT_EQ (windowOf (shared, second), nullptr);
    EXPECT_EQ (sharedWindow->getPosition(), juce::Point<int> (100, 100)) << "where the first set keeps it";
    EXPECT_NE (windowOf (onlyFirst, first), nullptr);

    windows.recallViewSet (1);
    EXPECT_EQ (windowOf (shared, second), sharedWindow);
    EXPECT_EQ (sharedWindow->getPosition(), juce::Point<int> (400, 300));
    EXPECT_EQ (windowOf (onlyFirst, first), nullptr);
    EXPECT_EQ (countWindowsOnDesktop(), 1);
}

TEST_F (PluginWindowTest, APluginRemovedWithinTheOpeningDelayOpensNoWindow)
{
    dataModule->addProcessorAddRemoveListener (&windows);
    auto* set = windows.getActiveViewSet();

    // Opens half a second after the add, also with the windows hidden.
    windows.windowsHidden = true;
    ADD_OR_SKIP (opened, "VelarionTestNoEditor")
    EXPECT_EQ (windowOf (opened), nullptr);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return windowOf (opened) != nullptr; }, 5000));
    EXPECT_FALSE (windows.windowsHidden);
    set->hideAllWindows();

    // Removed before the delay ends: nothing opens.
    ADD_OR_SKIP (removed, "VelarionTestNoEditor")
    dataModule->getPluginSlots().removePlugin (removed, false);
    TestHelpers::runMessageLoopFor (3 * PluginWindowManager::openWindowDelayMs);
    EXPECT_EQ (countWindowsOnDesktop(), 0);
    EXPECT_EQ (set->getNumItems(), 1);

    // Told of the removal while the plug-in still exists (the data module
    // pauses before it deletes one): nothing opens either.
    ADD_OR_SKIP (going, "VelarionTestNoEditor")
    windows.processorRemoved (going);
    TestHelpers::runMessageLoopFor (3 * PluginWindowManager::openWindowDelayMs);
    EXPECT_EQ (windowOf (going), nullptr);
    EXPECT_EQ (countWindowsOnDesktop(), 0);

    // With "OpenPluginWindowWhenAddingPlugin" off nothing opens.
    ProgramSettings::get().setValue (SettingsKeys::OpenPluginWindowWhenAddingPlugin, false);
    ADD_OR_SKIP (quiet, "VelarionTestNoEditor")
    TestHelpers::runMessageLoopFor (3 * PluginWindowManager::openWindowDelayMs);
    EXPECT_EQ (windowOf (quiet), nullptr);
    ProgramSettings::get().removeValue (SettingsKeys::OpenPluginWindowWhenAddingPlugin);
}

TEST_F (PluginWindowTest, TheEditorsPictureIsTakenOnlyOnceItWasOpenALittleWhile)
{
    ADD_OR_SKIP (plugin, "VelarionTestWideEditor")
    const auto thumbnail = ThumbnailFile::forDescription (plugin->getPluginDescription());
    thumbnail.deleteFile();
    auto* set = windows.getActiveViewSet();

    // Closed within the delay: no picture.
    set->showPlugin (plugin);
    set->setPluginWindowVisible (plugin, false);
    TestHelpers::runMessageLoopFor (ThumbnailTimer::delayMs + 300);
    EXPECT_FALSE (thumbnail.exists());

    // Left open: the editor's area of the screen, in its colour.
    set->setPluginWindowVisible (plugin, true);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return thumbnail.exists(); }, 10000));
    const auto picture = juce::ImageFileFormat::loadFrom (thumbnail);
    ASSERT_TRUE (picture.isValid());
    EXPECT_GT (UiTestSupport::countPixels (picture, picture.getBounds(), TestPlugins::wideEditorColour, 12),
               picture.getWidth() * picture.getHeight() / 2);
}

TEST_F (PluginWindowTest, WindowsFloatUnlessTheyAreToStayOnTop)
{
    ADD_OR_SKIP (plugin, "VelarionTestNoEditor")
    auto* set = windows.getActiveViewSet();
    for (bool onTop : { false, true })
    {
        SCOPED_TRACE (onTop);
        ProgramSettings::get().setValue (SettingsKeys::PluginWindowsOnTop, onTop);
        set->setPluginWindowVisible (plugin, true);
        auto* window = windowOf (plugin);
        ASSERT_NE (window, nullptr);
        EXPECT_TRUE (window->isAlwaysOnTop());
        EXPECT_TRUE (window->getEditorWindow()->isAlwaysOnTop());
        EXPECT_EQ (window->isFloating(), ! onTop);
        set->setPluginWindowVisible (plugin, false);
    }
    ProgramSettings::get().removeValue (SettingsKeys::PluginWindowsOnTop);

    // "Send all to back" and "Send all to front".
    set->setPluginWindowVisible (plugin, true);
    windows.perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::sendAllToBack));
    EXPECT_FALSE (windowOf (plugin)->isAlwaysOnTop());
    windows.perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::sendAllToFront));
    EXPECT_TRUE (windowOf (plugin)->isAlwaysOnTop());
}

TEST_F (PluginWindowTest, ACueRecallingSetsWhileWindowsCloseLeavesOnlyTheActiveSetsWindowsOpen)
{
    // Windows without embedded editors: the stress is on the windows and
    // the sets, not on the plug-ins' own X windows.
    ADD_OR_SKIP (a, "VelarionTestNoEditor")
    ADD_OR_SKIP (b, "VelarionTestNoEditor")
    ADD_OR_SKIP (c, "VelarionTestNoEditor")
    auto* first = windows.getActiveViewSet();
    for (auto* plugin : { a, b, c })
        first->showPlugin (plugin);
    auto* second = windows.addNewViewSet (false);
    second->addItem (b);
    EXPECT_EQ (countWindowsOnDesktop(), 3);

    // Each closed window blocks clicks for a while: three for three times
    // as long.
    const auto start = juce::Time::getMillisecondCounter();
    windows.hideActiveWindows();
    EXPECT_TRUE (windows.isPausing());
    EXPECT_NE (juce::Component::getCurrentlyModalComponent(), nullptr);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! windows.isPausing(); }));
    EXPECT_GE (juce::Time::getMillisecondCounter() - start, 3u * PluginWindowManager::closePauseMs);
    windows.showActiveWindows();

    // A cue thread recalls sets under the message-thread lock while the
    // message thread closes and opens windows, pausing after each close.
    std::atomic<bool> stop { false }, finished { false };
    std::atomic<int> recalls { 0 };
    const int ids[] = { first->ViewSetId, second->ViewSetId };
    std::thread cue ([&] {
        for (int i = 0; ! stop.load(); ++i)
        {
            {
                const juce::MessageManagerLock lock;
                if (! lock.lockWasGained())
                    break;
                windows.recallViewSetById (ids[i % 2]);
            }
            ++recalls;
            std::this_thread::sleep_for (std::chrono::milliseconds (15));
        }
        finished = true;
    });

    for (int round = 0; round < 6; ++round)
    {
        windows.perform (juce::ApplicationCommandTarget::InvocationInfo (CommandIDs::togglePluginWindows));
        windows.recallViewSet (round % 2);
    }
    TestHelpers::runMessageLoopUntil ([&] { return recalls.load() > 20; }, 10000);
    // The thread may be waiting for the lock: keep the loop running until
    // it has finished, then join it.
    stop = true;
    TestHelpers::runMessageLoopUntil ([&] { return finished.load(); }, 10000);
    cue.join();
    TestHelpers::runMessageLoopFor (200); // queued recalls run

    // Only the active set holds windows, and they are the ones on the desktop.
    int open = 0;
    for (int i = 0; i < windows.getNumViewSets(); ++i)
    {
        auto* set = windows.getViewSet (i);
        for (int j = 0; j < set->getNumItems(); ++j)
            if (set->getItem (j)->getWindow() != nullptr)
            {
                EXPECT_EQ (set, windows.getActiveViewSet());
                ++open;
            }
    }
    EXPECT_EQ (countWindowsOnDesktop(), open);
}

TEST_F (PluginWindowTest, EditorsOfBothFormatsOpenMoveCloseAndReopen)
{
    for (int format : { (int) PluginFormatList::vst3Index, (int) PluginFormatList::vstIndex })
    {
        SCOPED_TRACE (format);
        ADD_OR_SKIP (plugin, "VelarionTestGain", format)
        auto* set = windows.getActiveViewSet();
        for (int round = 0; round < 2; ++round)
        {
            set->setPluginWindowVisible (plugin, true);
            auto* window = windowOf (plugin);
            ASSERT_NE (window, nullptr);
            ASSERT_NE (window->getEditor(), nullptr);
            EXPECT_EQ (plugin->getPlugin()->getActiveEditor(), window->getEditor());
            window->setTopLeftPosition (150 + 40 * round, 120);
            TestHelpers::runMessageLoopFor (100);
            EXPECT_EQ (window->getEditorWindow()->getPosition(), window->getEditorWindowPosition());
            set->setPluginWindowVisible (plugin, false);
            EXPECT_EQ (plugin->getPlugin()->getActiveEditor(), nullptr);
        }
    }
}

// Two instances of one VST3 plug-in, their editors opened and closed: the
// test program's end fails if the leak detector reports anything left
// behind (a host context of one of them).
// Both orders a musician meets: two instances added before either editor is
// photographed (a project opened with both windows open), and the second
// instance added after the first one's editor has been photographed.  The
// second order is the one where a plug-in can be handed another instance's
// host context (see the editor thumbnail tests): JUCE's own VST3 wrapper,
// which the test plug-ins are built with, lets go of it when the module is
// unloaded, so at quit these plug-ins leave nothing behind either way, and the
// photograph's part is checked with a plug-in that counts what it is asked.
TEST_F (PluginWindowTest, TwoInstancesOfOneVst3PluginWithEditorsLeaveNothingBehind)
{
    const auto picture = [this] (PluginContainer* plugin) {
        return ThumbnailFile::forDescription (plugin->getPluginDescription());
    };
    auto* set = windows.getActiveViewSet();
    const auto showAndPhotograph = [&] (std::initializer_list<PluginContainer*> plugins) {
        for (auto* plugin : plugins)
        {
            set->setPluginWindowVisible (plugin, true);
            ASSERT_NE (windowOf (plugin), nullptr);
            ASSERT_NE (windowOf (plugin)->getEditor(), nullptr);
        }
        // Until the editors' pictures have been taken.
        TestHelpers::runMessageLoopFor (ThumbnailTimer::delayMs);
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return picture (*plugins.begin()).existsAsFile(); }))
            << "no picture of the editor was taken";
        TestHelpers::runMessageLoopFor (200);
    };

    {
        SCOPED_TRACE ("both added, then both shown");
        ADD_OR_SKIP (first, "VelarionTestGain")
        ADD_OR_SKIP (second, "VelarionTestGain")
        showAndPhotograph ({ first, second });
        for (auto* plugin : { first, second })
            set->setPluginWindowVisible (plugin, false);
        TestHelpers::runMessageLoopFor (100);
        ASSERT_TRUE (picture (first).deleteFile());
    }
    {
        SCOPED_TRACE ("the second added after the first one's editor was photographed");
        ADD_OR_SKIP (first, "VelarionTestGain")
        showAndPhotograph ({ first });
        ADD_OR_SKIP (second, "VelarionTestGain")
        showAndPhotograph ({ second });
        for (auto* plugin : { first, second })
            set->setPluginWindowVisible (plugin, false);
        TestHelpers::runMessageLoopFor (100);
    }
}

TEST_F (PluginWindowTest, RestoredPositionsArePulledOntoTheScreen)
{
    juce::Rectangle<int> screen;
    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        screen = screen.getUnion (display.totalArea);
    ASSERT_FALSE (screen.isEmpty());

    struct Case
    {
        const char* what;
        juce::Point<int> position, size, expected;
    };
    const Case cases[] = {
        { "above the top", { 100, -50 }, { 300, 200 }, { 100, 0 } },
        { "past the right edge", { screen.getRight() - 100, 40 }, { 300, 200 }, { screen.getRight() - 300, 40 } },
        { "left of the screen: kept", { -500, 40 }, { 300, 200 }, { -500, 40 } },
        { "taller than the screen", { 10, 100 }, { 300, screen.getBottom() + 100 }, { 10, -100 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ViewSet::clampToScreen (c.position, c.size), c.expected) << c.what;

    // Through a stored item.
    ADD_OR_SKIP (plugin, "VelarionTestNoEditor")
    juce::ValueTree stored (ProjectIds::storedViewSet);
    juce::ValueTree items (ProjectIds::storedViewSetItems);
    juce::ValueTree item (ProjectIds::storedViewSetItem);
    item.setProperty (ProjectIds::storedViewSetItemPluginId, (juce::int64) plugin->getProcessorId(), nullptr);
    item.setProperty (ProjectIds::storedViewSetItemPosX, 100, nullptr);
    item.setProperty (ProjectIds::storedViewSetItemPosY, -50, nullptr);
    item.setProperty (ProjectIds::storedViewSetItemWidth, 101, nullptr);
    item.setProperty (ProjectIds::storedViewSetItemHeight, 168, nullptr);
    items.appendChild (item, nullptr);
    stored.appendChild (items, nullptr);
    auto* set = windows.getActiveViewSet();
    set->restoreFromValueTree (stored, true, false);
    ASSERT_EQ (set->getNumItems(), 1);
    EXPECT_EQ (set->getItem (0)->y, 0);
    ASSERT_NE (windowOf (plugin), nullptr);
    EXPECT_EQ (windowOf (plugin)->getPosition(), juce::Point<int> (100, 0));
}

// A plug-in deleted while its window is still open (its removal reached the
// window's item only later, as when a cue, a controller or another window
// removed it): the window, its header and their meters let go of it and
// touch it no more, also when the header is drawn, laid out, clicked and
// closed.  (Also a valgrind case, which sees any read of the freed plug-in.)
TEST_F (PluginWindowTest, APluginDeletedUnderItsOpenWindowIsTouchedNoMore)
{
    ADD_OR_SKIP (plugin, "VelarionTestSynth")
    windows.getActiveViewSet()->showPlugin (plugin);
    auto* window = windowOf (plugin);
    ASSERT_NE (window, nullptr);
    const juce::Component::SafePointer<PluginWindow> open (window);

    dataModule->removeProcessorAddRemoveListener (&windows);
    juce::WeakReference<PluginContainer> gone (plugin);
    dataModule->getPluginSlots().removePlugin (plugin, false);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return gone == nullptr; }))
        << "the plug-in was not deleted";
    ASSERT_NE (open.getComponent(), nullptr);

    EXPECT_EQ (window->getPlugin(), nullptr);
    const auto selected = windows.pluginSelection.getItemArray();
    auto* header = window->getHeader();
    header->resized();
    (void) window->createComponentSnapshot (window->getLocalBounds());
    for (const auto* id : { "powerButton", "bypassButton", "audioMuteButton", "isoButton", "closeButton" })
        if (auto* button = child<juce::Button> (window, id))
            button->triggerClick();
    TestHelpers::runMessageLoopFor (50);
    window->selectPlugin();
    window->broughtToFront();
    EXPECT_EQ (windows.pluginSelection.getItemArray(), selected) << "nothing was selected";
    // The set closes the window as it goes (TearDown).
}

// Renaming a plug-in in its header makes the name label modal.  The editor
// window brought to the front raises the label's window, which raises the
// editor window again: that must end at once (it recursed until the stack
// overflowed).  A click on another window ends the rename and keeps the
// typed name, as the label's own rule says.
TEST_F (PluginWindowTest, ARenameInTheHeaderEndsAtAClickElsewhereWithoutRecursion)
{
    ADD_OR_SKIP (plugin, "VelarionTestWideEditor")
    plugin->setProcessorName ("Verb", false);
    windows.getActiveViewSet()->showPlugin (plugin);
    auto* window = windowOf (plugin);
    ASSERT_NE (window, nullptr);
    auto* name = child<juce::Label> (window, "plugNameLabel");
    ASSERT_NE (name, nullptr);

    // Another window of the program, clear of the plug-in window.
    juce::Component other;
    other.setBounds (window->getRight() + 40, 100, 300, 200);
    other.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    other.setVisible (true);

    name->showEditor();
    ASSERT_NE (name->getCurrentTextEditor(), nullptr);
    name->getCurrentTextEditor()->setText ("Hall", false);
    ASSERT_TRUE (name->isCurrentlyModal());

    // The window raised while the name is edited (what a click on the main
    // window or an editor window gaining the focus does).
    window->getEditorWindow()->toFront (false);
    window->toFront (false);
    TestHelpers::runMessageLoopFor (50);
    EXPECT_TRUE (name->isBeingEdited());

    // A real click on the other window.
    {
        const XWindows::KeyboardLock keyboard; // the pointer is shared
        FakeMouse mouse;
        if (! mouse.isAvailable())
            GTEST_SKIP() << "XTest is needed (scripts/install-packages installs libxtst6)";
        ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return other.isShowing() && window->isShowing(); }));
        mouse.click (other.getScreenBounds().getCentre());
        EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return ! name->isBeingEdited(); }))
            << "the click did not end the rename";
    }
    EXPECT_EQ (plugin->getName(), "Hall");
    EXPECT_FALSE (name->isCurrentlyModal());
}

// A question that comes up during a rename (the "Save Project?" alert at a
// quit) ends the rename first, keeping the typed name, and comes up without
// recursion; the answer is the question's.
TEST_F (PluginWindowTest, AnAlertDuringARenameEndsTheRenameFirst)
{
    ADD_OR_SKIP (plugin, "VelarionTestNarrowEditor")
    plugin->setProcessorName ("Keys", false);
    windows.getActiveViewSet()->showPlugin (plugin);
    auto* window = windowOf (plugin);
    ASSERT_NE (window, nullptr);
    auto* name = child<juce::Label> (window, "plugNameLabel");
    ASSERT_NE (name, nullptr);
    name->showEditor();
    ASSERT_NE (name->getCurrentTextEditor(), nullptr);
    name->getCurrentTextEditor()->setText ("Piano", false);

    // The alert answers itself ("No") once it is up.
    bool wasEditedUnderTheAlert = true;
    std::function<void()> answer;
    answer = [&] {
        auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        if (alert == nullptr)
            return juce::Timer::callAfterDelay (20, answer);
        wasEditedUnderTheAlert = name->isBeingEdited();
        alert->exitModalState (2);
    };
    juce::Timer::callAfterDelay (20, answer);
    ModalPromptService service;
    const int result = service.askYesNoCancel (juce::MessageBoxIconType::QuestionIcon, "Save Project?",
                                               "Do you want to save the changes to the current project?");
    EXPECT_EQ (result, 2);
    EXPECT_FALSE (wasEditedUnderTheAlert);
    EXPECT_FALSE (name->isBeingEdited());
    EXPECT_EQ (plugin->getName(), "Piano");
}
