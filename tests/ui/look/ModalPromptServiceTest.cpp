// The real modal boxes, answered from inside their modal loop as a person
// would: by reading the box and pressing keys.  No main window exists in
// these tests, which is how the program is before its main window is built.
#include "support/ScriptedPrompts.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/look/AskForName.h"
#include "look/ColourPalette.h"
#include "look/ModalPromptService.h"
#include "ui/look/VelarionLook.h"
#include "ui/shell/VelarionProcess.h"
#include <gtest/gtest.h>

using namespace UiTestSupport;

namespace
{
/** Waits (inside the modal loop) for the modal alert window and acts on it once. */
class ModalBoxDriver : private juce::Timer
{
public:
    explicit ModalBoxDriver (std::function<void (juce::AlertWindow&)> actionToRun)
        : action (std::move (actionToRun))
    {
        startTimer (20);
    }

    bool hasActed() const { return acted; }

private:
    void timerCallback() override
    {
        auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        if (box == nullptr || ! box->isShowing())
            return;
        stopTimer();
        acted = true;
        action (*box);
    }

    std::function<void (juce::AlertWindow&)> action;
    bool acted = false;
};

/** Waits (inside the modal loop) for a modal dialog window and acts on it once. */
class ModalDialogDriver : private juce::Timer
{
public:
    explicit ModalDialogDriver (std::function<void (juce::DialogWindow&)> actionToRun)
        : action (std::move (actionToRun))
    {
        startTimer (20);
    }

    bool hasActed() const { return acted; }

private:
    void timerCallback() override
    {
        auto* dialog = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
        if (dialog == nullptr || ! dialog->isShowing())
            return;
        stopTimer();
        acted = true;
        action (*dialog);
    }

    std::function<void (juce::DialogWindow&)> action;
    bool acted = false;
};

/** Waits (inside the modal loop) for the modal file chooser box and acts on
    it once; when the box is still up two seconds after that, closes it
    (answered as cancelled) and notes that it stayed. */
class ModalChooserDriver : private juce::Timer
{
public:
    explicit ModalChooserDriver (std::function<void (juce::FileChooserDialogBox&)> actionToRun)
        : action (std::move (actionToRun))
    {
        startTimer (20);
    }

    bool hasActed() const { return acted; }
    bool stayedOpen() const { return stayed; }

private:
    void timerCallback() override
    {
        auto* box = dynamic_cast<juce::FileChooserDialogBox*> (juce::Component::getCurrentlyModalComponent());
        if (acted)
        {
            if (box == nullptr)
                stopTimer();
            else if (juce::Time::getMillisecondCounter() - actedAt > 2000)
            {
                stayed = true;
                stopTimer();
                box->exitModalState (0);
            }
            return;
        }
        if (box == nullptr || ! box->isShowing())
            return;
        acted = true;
        actedAt = juce::Time::getMillisecondCounter();
        action (*box);
    }

    std::function<void (juce::FileChooserDialogBox&)> action;
    bool acted = false, stayed = false;
    juce::uint32 actedAt = 0;
};

void pressKey (juce::AlertWindow& box, int keyCode)
{
    // As a key typed into the box: to the focused editor first, then up to the box.
    auto* peer = box.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress (keyCode));
}

class ModalPromptServiceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (! TestHelpers::hasDisplay())
            GTEST_SKIP() << "needs a display";
    }

    ScopedDefaultLook<VelarionLook> look;
    ModalPromptService service;
};
} // namespace

TEST_F (ModalPromptServiceTest, NameBoxShowsTheNameAndReturnConfirmsWhatWasTypedEvenEmpty)
{
    for (const juce::String typed : { "Verse 2 ", "" })
    {
        juce::String shownName, shownTitle, shownLabel;
        ModalBoxDriver driver ([&] (juce::AlertWindow& box) {
            shownTitle = box.getName();
            auto* editor = box.getTextEditor ("NameBox");
            ASSERT_NE (editor, nullptr);
            shownName = editor->getText();
            EXPECT_EQ (box.getAlertType(), juce::MessageBoxIconType::NoIcon);
            editor->setText (typed);
            pressKey (box, juce::KeyPress::returnKey);
        });

        juce::String name ("Old Name");
        EXPECT_TRUE (service.askForName ("Rename Snapshot", "Snapshot name:", name));
        EXPECT_TRUE (driver.hasActed());
        EXPECT_EQ (shownTitle, "Rename Snapshot");
        EXPECT_EQ (shownName, "Old Name");
        EXPECT_EQ (name, typed); // not trimmed, empty accepted
    }
}

TEST_F (ModalPromptServiceTest, NameBoxTakesTheKeyboardFromTheWindowBehindItAndReturnTakesTheTypedName)
{
    const XWindows::KeyboardLock keyboard; // this test types into the shared display
    // The program's main window has the X keyboard focus when a rename is asked.
    juce::DocumentWindow mainWindow ("Behind", juce::Colours::black, juce::DocumentWindow::allButtons);
    mainWindow.setBounds (100, 100, 400, 300);
    mainWindow.setVisible (true);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] {
        if (auto* peer = mainWindow.getPeer(); peer != nullptr && ! peer->isFocused())
            peer->grabFocus();
        return mainWindow.getPeer() != nullptr && mainWindow.getPeer()->isFocused();
    }, 5000));

    // Keys go where X sends them: to the focused window, then to its focused
    // component.
    auto typeIntoFocusedWindow = [] (const juce::String& text) {
        for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
            if (auto* peer = juce::ComponentPeer::getPeer (i); peer->isFocused())
            {
                for (auto c : text)
                    peer->handleKeyPress (juce::KeyPress ((int) c, {}, c));
                peer->handleKeyPress (juce::KeyPress (juce::KeyPress::returnKey));
                return true;
            }
        return false;
    };

    struct Typist : juce::Timer
    {
        std::function<bool()> step;
        void timerCallback() override
        {
            if (step())
                stopTimer();
        }
    } typist;
    bool typed = false, caretInField = false;
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) TestHelpers::generousMs (10000);
    typist.step = [&] {
        auto* box = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
        if (juce::Time::getMillisecondCounter() > deadline)
        {
            if (box != nullptr)
                box->exitModalState (0);
            return true;
        }
        if (box == nullptr || box->getPeer() == nullptr)
            return false;
        if (! box->getPeer()->isFocused())
        {
            // Another test program's window on the shared display may take
            // the focus from this one: the box asks again only then.  A
            // window of this program keeping the focus is the failure.
            bool ours = false;
            for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
                ours = ours || juce::ComponentPeer::getPeer (i)->isFocused();
            if (! ours)
                box->getPeer()->grabFocus();
            return false;
        }
        auto* editor = box->getTextEditor ("NameBox");
        caretInField = editor->hasKeyboardFocus (false);
        // The old name is selected: typing replaces it.
        typed = typeIntoFocusedWindow ("Intro");
        return true;
    };
    typist.startTimer (20);

    juce::String name ("Show");
    EXPECT_TRUE (service.askForName ("Rename Project", "New Name", name));
    EXPECT_TRUE (typed) << "the box never took the keyboard";
    EXPECT_TRUE (caretInField);
    EXPECT_EQ (name, "Intro");
}

TEST_F (ModalPromptServiceTest, EscapeAndCancelLeaveTheNameUnchanged)
{
    for (bool useEscape : { true, false })
    {
        ModalBoxDriver driver ([&] (juce::AlertWindow& box) {
            box.getTextEditor ("NameBox")->setText ("Something else");
            if (useEscape)
                pressKey (box, juce::KeyPress::escapeKey);
            else
                for (int i = 0; i < box.getNumChildComponents(); ++i)
                    if (auto* button = dynamic_cast<juce::Button*> (box.getChildComponent (i)))
                        if (button->getButtonText() == "Cancel")
                            button->triggerClick();
        });

        juce::String name ("Chorus");
        EXPECT_FALSE (service.askForName ("New Workspace", "Name:", name)) << useEscape;
        EXPECT_TRUE (driver.hasActed());
        EXPECT_EQ (name, "Chorus");
    }
}

TEST_F (ModalPromptServiceTest, AskForNameGoesThroughTheInstalledService)
{
    ScriptedPrompts prompts;
    prompts.replyName ("Intro");
    prompts.replyCancel();

    juce::String name ("Snapshot 1");
    EXPECT_TRUE (askForName ("New Snapshot", "Name:", name));
    EXPECT_EQ (name, "Intro");
    EXPECT_FALSE (askForName ("Rename Snapshot", "Name:", name));
    EXPECT_EQ (name, "Intro");
    ASSERT_EQ (prompts.getAsked().size(), 2u);
    EXPECT_EQ (prompts.getAsked()[0].kind, "name");
    EXPECT_EQ (prompts.getAsked()[1].title, "Rename Snapshot");
}

TEST_F (ModalPromptServiceTest, AlertAndComboBoxAsAPersonSeesThem)
{
    // A window with a combo box, and a question over it.
    struct Window : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (colourPanelBackground); }
    } window;
    juce::ComboBox combo ("combo");
    combo.addItemList ({ "Audio & Midi Options", "Program Options", "Project Options" }, 1);
    combo.setSelectedId (2, juce::dontSendNotification);
    juce::ToggleButton tick ("Use more threads");
    tick.setToggleState (true, juce::dontSendNotification);
    window.addAndMakeVisible (combo);
    window.addAndMakeVisible (tick);
    window.setOpaque (true);
    combo.setBounds (20, 20, 220, 24);
    tick.setBounds (20, 56, 220, 24);
    // Away from the screen's centre and on top, so that other tests' windows
    // (CTest runs test programs side by side on one display) stay clear.
    window.setBounds (1240, 560, 600, 420);
    window.addToDesktop (0);
    window.setAlwaysOnTop (true);
    window.setVisible (true);

    juce::Image screenshot;
    juce::Rectangle<int> boxBounds;
    ModalBoxDriver driver ([&] (juce::AlertWindow& box) {
        box.setAlwaysOnTop (true);
        box.setCentrePosition (window.getScreenBounds().getCentre().translated (0, 40));
        boxBounds = box.getScreenBounds();
        const auto area = window.getScreenBounds().getUnion (boxBounds);
        const auto iconCentre = juce::Point<int> (boxBounds.getX() + 25, boxBounds.getY() + box.getHeight() / 2 - 5)
                                - area.getPosition();
        const auto comboPoint = combo.getScreenPosition() + juce::Point<int> (8, 3) - area.getPosition();

        TestHelpers::runMessageLoopUntil (
            [&] {
                screenshot = grabScreen (area);
                return near (screenshot.getPixelAt (iconCentre.x, iconCentre.y), juce::Colour (0xff92bed7), 2)
                       && near (screenshot.getPixelAt (comboPoint.x, comboPoint.y), colourRowDark, 2);
            },
            5000);
        saveArtefact (screenshot, "look-alert-and-combo-box.png");
        pressKey (box, juce::KeyPress::escapeKey);
    });

    const int result = service.askYesNoCancel (juce::MessageBoxIconType::QuestionIcon, "Save Project?",
                                               "The project has changed. Save it before closing?");
    EXPECT_EQ (result, 0); // Escape is Cancel
    ASSERT_TRUE (driver.hasActed());
    ASSERT_TRUE (screenshot.isValid());

    const auto area = window.getScreenBounds().getUnion (boxBounds);
    auto local = [&] (juce::Point<int> screen) { return screen - area.getPosition(); };

    // The box: dark like the program's windows, with white text, its
    // question icon and its black outline.
    auto boxInside = local (boxBounds.getPosition() + juce::Point<int> (boxBounds.getWidth() - 30, 8));
    EXPECT_TRUE (pixelIs (screenshot, boxInside.x, boxInside.y, colourDarkGrey, 2));
    const auto boxArea = boxBounds.translated (-area.getX(), -area.getY());
    EXPECT_GT (countPixels (screenshot, boxArea.withTrimmedLeft (90).withTrimmedBottom (50), juce::Colours::white, 40), 30)
        << "no white text on the box";
    auto icon = local ({ boxBounds.getX() + 25, boxBounds.getY() + boxBounds.getHeight() / 2 - 5 });
    EXPECT_TRUE (pixelIs (screenshot, icon.x, icon.y, juce::Colour (0xff92bed7), 2));
    auto edge = local (boxBounds.getPosition() + juce::Point<int> (0, boxBounds.getHeight() / 2));
    EXPECT_TRUE (pixelIs (screenshot, edge.x, edge.y, juce::Colours::black, 2));

    // The combo box: dark body, light arrows, readable white text.
    auto comboArea = combo.getScreenBounds().translated (-area.getX(), -area.getY());
    EXPECT_TRUE (pixelIs (screenshot, comboArea.getX() + 8, comboArea.getY() + 3, colourRowDark, 2));
    EXPECT_GT (countPixels (screenshot, comboArea.withTrimmedLeft (comboArea.getWidth() - 24), colourLightGrey, 2), 10);
    EXPECT_GT (countPixels (screenshot, comboArea.withTrimmedRight (30), juce::Colours::white, 40), 10);

    // The ticked box is a green square.
    auto tickArea = tick.getScreenBounds().translated (-area.getX(), -area.getY());
    EXPECT_GT (countPixels (screenshot, tickArea.withWidth (24), colourTickGreen, 2), 50);
}

// Every box opens over the program's main window, wherever that stands,
// not in the middle of the screen; without a main window on the screen,
// in the middle of the screen.
TEST_F (ModalPromptServiceTest, BoxesAndDialogsOpenCentredOnTheMainWindow)
{
    juce::DocumentWindow mainWindow ("Main", juce::Colours::black, juce::DocumentWindow::allButtons);
    mainWindow.setBounds (150, 120, 760, 560); // far from the screen's centre
    mainWindow.setVisible (true);
    service.setMainWindow (&mainWindow);
    const auto screenCentre = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getCentre();

    auto askAll = [&] (juce::Point<int> expectedCentre) {
        SCOPED_TRACE (expectedCentre.toString());
        juce::Point<int> alertCentre, nameCentre, dialogCentre;
        {
            ModalBoxDriver driver ([&] (juce::AlertWindow& box) {
                alertCentre = box.getScreenBounds().getCentre();
                pressKey (box, juce::KeyPress::escapeKey);
            });
            service.askOkCancel (juce::MessageBoxIconType::QuestionIcon, "Replace Plugin?", "Replace it?");
            EXPECT_TRUE (driver.hasActed());
        }
        {
            ModalBoxDriver driver ([&] (juce::AlertWindow& box) {
                nameCentre = box.getScreenBounds().getCentre();
                pressKey (box, juce::KeyPress::escapeKey);
            });
            juce::String name ("Verse");
            service.askForName ("Rename Snapshot", "Snapshot name:", name);
            EXPECT_TRUE (driver.hasActed());
        }
        {
            juce::Component content;
            content.setSize (300, 200);
            ModalDialogDriver driver ([&] (juce::DialogWindow& dialog) {
                dialogCentre = dialog.getScreenBounds().getCentre();
                // What the content leaves unpainted is dark.
                const auto area = dialog.getLocalArea (&content, content.getLocalBounds());
                const auto image = dialog.createComponentSnapshot (area);
                EXPECT_EQ (image.getPixelAt (150, 100), colourDarkGrey);
                dialog.exitModalState (1);
            });
            EXPECT_EQ (service.showDialog ("Chain Settings", content), 1);
            EXPECT_TRUE (driver.hasActed());
        }
        EXPECT_LE (alertCentre.getDistanceFrom (expectedCentre), 2) << alertCentre.toString();
        EXPECT_LE (nameCentre.getDistanceFrom (expectedCentre), 2) << nameCentre.toString();
        EXPECT_LE (dialogCentre.getDistanceFrom (expectedCentre), 2) << dialogCentre.toString();

        // The file choosers: open, save and folders.
        const std::function<void()> choosers[] = {
            [&] { service.chooseFileToOpen ("Open Project", {}, "*.rack2"); },
            [&] { service.chooseFileToSave ("Save Project", {}, "*.rack2"); },
            [&] { service.chooseFolders ("Select folders to scan...", {}); },
        };
        for (const auto& choose : choosers)
        {
            juce::Point<int> chooserCentre;
            ModalChooserDriver driver ([&] (juce::FileChooserDialogBox& box) {
                chooserCentre = box.getScreenBounds().getCentre();
                box.exitModalState (0);
            });
            choose();
            EXPECT_TRUE (driver.hasActed());
            EXPECT_LE (chooserCentre.getDistanceFrom (expectedCentre), 2) << chooserCentre.toString();
        }
    };

    askAll (mainWindow.getScreenBounds().getCentre());
    mainWindow.setVisible (false);
    askAll (screenCentre);
    service.setMainWindow (nullptr);
}

// A dialog whose content asks for it can be enlarged, never made smaller
// than it came; any other keeps its size.
TEST_F (ModalPromptServiceTest, OnlyDialogsThatAskForItCanBeResizedAndNeverBelowTheirSize)
{
    for (bool resizable : { true, false })
    {
        SCOPED_TRACE (resizable ? "resizable" : "fixed");
        juce::Component content;
        content.setSize (600, 500);
        if (resizable)
            content.getProperties().set (PromptService::resizableDialogProperty, true);

        juce::Rectangle<int> opened, shrunk, grown;
        bool canResize = false;
        ModalDialogDriver driver ([&] (juce::DialogWindow& dialog) {
            canResize = dialog.isResizable();
            opened = dialog.getBounds();
            dialog.setBoundsConstrained (opened.withSize (300, 200));
            shrunk = dialog.getBounds();
            dialog.setBoundsConstrained (opened.withSize (800, 700));
            grown = content.getBounds();
            dialog.exitModalState (0);
        });
        service.showDialog ("Program Options", content);
        ASSERT_TRUE (driver.hasActed());
        EXPECT_EQ (canResize, resizable);
        if (resizable)
        {
            EXPECT_EQ (shrunk.getWidth(), opened.getWidth());
            EXPECT_EQ (shrunk.getHeight(), opened.getHeight());
            EXPECT_GT (grown.getWidth(), 600) << "the content follows the window";
            EXPECT_GT (grown.getHeight(), 500);
        }
    }
}

// A box counts as a running loop from the moment it opens until its answer
// is back with the caller, closed but not yet returned included: the quit
// waits for that, so it never runs nested under a caller that goes on
// afterwards.
TEST_F (ModalPromptServiceTest, ABoxCountsAsARunningLoopUntilItsAnswerIsBack)
{
    ASSERT_EQ (PromptService::getNumRunningLoops(), 0);
    juce::Component content;
    content.setSize (300, 200);
    int whileOpen = -1, whenClosed = -1;
    ModalDialogDriver driver ([&] (juce::DialogWindow& dialog) {
        whileOpen = PromptService::getNumRunningLoops();
        dialog.exitModalState (1);
        // No component is modal any more, yet the loop has not returned.
        if (juce::ModalComponentManager::getInstance()->getNumModalComponents() == 0)
            whenClosed = PromptService::getNumRunningLoops();
    });
    EXPECT_EQ (service.showDialog ("Chain Settings", content), 1);
    ASSERT_TRUE (driver.hasActed());
    EXPECT_EQ (whileOpen, 1);
    EXPECT_EQ (whenClosed, 1);
    EXPECT_EQ (PromptService::getNumRunningLoops(), 0);
}

// A whole path typed into the save chooser's name box and Return saves at
// once, into that folder; in the open chooser, an existing file the same.
TEST_F (ModalPromptServiceTest, AWholePathTypedAndReturnPicksTheFileAtOnce)
{
    const auto folder = juce::File::createTempFile ("chooser");
    ASSERT_TRUE (folder.createDirectory());
    const auto existing = folder.getChildFile ("Old.rack2");
    ASSERT_TRUE (existing.replaceWithText ("x"));

    const auto typeAndReturn = [] (const juce::String& text) {
        return [text] (juce::FileChooserDialogBox& box) {
            // The browser's own name box: a direct child of the browser.
            juce::TextEditor* nameBox = nullptr;
            std::function<void (juce::Component&)> find = [&] (juce::Component& parent) {
                for (auto* child : parent.getChildren())
                {
                    if (dynamic_cast<juce::FileBrowserComponent*> (&parent) != nullptr)
                        if (auto* editor = dynamic_cast<juce::TextEditor*> (child))
                            nameBox = editor;
                    find (*child);
                }
            };
            find (box);
            ASSERT_NE (nameBox, nullptr);
            nameBox->grabKeyboardFocus();
            nameBox->setText (text, false);
            nameBox->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        };
    };

    {
        const auto target = folder.getChildFile ("New Show.rack2");
        ModalChooserDriver driver (typeAndReturn (target.getFullPathName()));
        const auto chosen = service.chooseFileToSave ("Save Project", {}, "*.rack2");
        EXPECT_TRUE (driver.hasActed());
        EXPECT_FALSE (driver.stayedOpen()) << "the first Return only moved to the folder";
        EXPECT_EQ (chosen.value_or (juce::File()), target);
    }
    {
        ModalChooserDriver driver (typeAndReturn (existing.getFullPathName()));
        const auto chosen = service.chooseFileToOpen ("Open Project", {}, "*.rack2");
        EXPECT_FALSE (driver.stayedOpen());
        EXPECT_EQ (chosen.value_or (juce::File()), existing);
    }
    {
        // A folder typed moves the browser there and waits for a name.
        ModalChooserDriver driver (typeAndReturn (folder.getFullPathName()));
        const auto chosen = service.chooseFileToSave ("Save Project", {}, "*.rack2");
        EXPECT_TRUE (driver.stayedOpen());
        EXPECT_FALSE (chosen.has_value());
    }
    folder.deleteRecursively();
}

// A menu opened by a press opens clear of the pointer, so that the press's
// release can never land on its first item; one opened otherwise opens at
// the pointer.
TEST_F (ModalPromptServiceTest, AMenuOpenedByAPressOpensClearOfThePointer)
{
    juce::PopupMenu menu;
    menu.addItem (1, "Rename plugin");
    menu.addItem (2, "Remove plugin");

    for (const bool pressed : { true, false })
    {
        SCOPED_TRACE (pressed ? "pressed" : "not pressed");
        const auto saved = juce::ModifierKeys::currentModifiers;
        juce::ModifierKeys::currentModifiers =
            pressed ? juce::ModifierKeys (juce::ModifierKeys::rightButtonModifier) : juce::ModifierKeys();
        juce::Rectangle<int> menuBounds;
        juce::Point<int> pointer;
        bool seen = false;
        struct Watcher : juce::Timer
        {
            std::function<void()> tick;
            void timerCallback() override { tick(); }
        } watcher;
        watcher.tick = [&] {
            if (auto* window = juce::Component::getCurrentlyModalComponent(); window != nullptr && window->isShowing())
            {
                seen = true;
                menuBounds = window->getScreenBounds();
                pointer = juce::Desktop::getMousePosition();
                watcher.stopTimer();
                juce::PopupMenu::dismissAllActiveMenus();
            }
        };
        watcher.startTimer (20);
        EXPECT_EQ (service.showMenu (menu), 0);
        juce::ModifierKeys::currentModifiers = saved;

        ASSERT_TRUE (seen);
        if (! pressed)
            EXPECT_TRUE (menuBounds.expanded (3).contains (pointer)) << menuBounds.toString() << " " << pointer.toString();
        else
        {
            const bool rightOf = menuBounds.getX() - pointer.x >= ModalPromptService::menuGapFromPressPointer;
            const bool clearVertically = menuBounds.getY() - pointer.y >= ModalPromptService::menuGapFromPressPointer
                                         || pointer.y - menuBounds.getBottom() >= 0;
            EXPECT_TRUE (rightOf && clearVertically) << menuBounds.toString() << " " << pointer.toString();
        }
    }
}
