/*
 * Checks that the shortcut editor works on the shared command manager's own key mappings, that OK
 * ends a modal dialog with result 1, and that a reset takes effect after the prompt is answered
 * with 1 but not with 0. Both tests reach the manager through CommandManager::get() and release it
 * last, after an inner block has destroyed the editor that uses its mappings. Prompt answers are
 * queued before the click that asks for them.
 */
#include "support/ScriptedPrompts.h"
#include "support/TestHelpers.h"
#include "ui/options/ShortcutEditor.h"
#include "ui/commands/CommandManager.h"
#include <gtest/gtest.h>

TEST (ShortcutEditor, EditsTheCommandManagersKeysAndItsOkButtonClosesTheDialogWithOne)
{
    {
        ShortcutEditor editor;
        EXPECT_EQ (&editor.getMappingEditor().getMappings(), CommandManager::get().getKeyMappings());
        EXPECT_EQ (editor.getWidth(), 500);
        EXPECT_EQ (editor.getHeight(), 600);
        EXPECT_EQ (editor.getOkButton().getBounds(), juce::Rectangle<int> (394, 573, 100, 24));
        EXPECT_EQ (editor.getMappingEditor().getBounds(), juce::Rectangle<int> (0, 0, 500, 565));
        EXPECT_EQ (editor.getOkButton().getName(), "btnOk");
        EXPECT_EQ (editor.getOkButton().getButtonText(), "OK");

        // A modal window needs a display, so this part is left out on a machine without one.
        if (TestHelpers::hasDisplay())
        {
            juce::DialogWindow dialog ("Edit Keyboard Shortcuts", juce::Colours::black, true);
            dialog.setContentNonOwned (&editor, true);
            // A value the dialog does not end with here, so the wait below can tell that the
            // callback has run.
            int result = -1;
            dialog.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }));
            // triggerClick() only posts the click; the message loop has to run for it to arrive.
            editor.getOkButton().triggerClick();
            TestHelpers::runMessageLoopUntil ([&] { return result != -1; }, 2000);
            EXPECT_EQ (result, 1);
            dialog.clearContentComponent();
        }
    }
    CommandManager::release();
}

// The reset button asks first, through the prompt service; only "Reset"
// puts the default keys back.
TEST (ShortcutEditor, ResetToDefaultsAsksFirst)
{
    struct Target : juce::ApplicationCommandTarget
    {
        juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
        void getAllCommands (juce::Array<juce::CommandID>& ids) override { ids.add (0x7001); }
        void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo& info) override
        {
            info.setInfo ("Test Command", "A command with a default key", "Tests", 0);
            info.addDefaultKeypress (juce::KeyPress::F9Key, 0);
        }
        bool perform (const InvocationInfo&) override { return true; }
    } target;

    {
        ScriptedPrompts prompts;
        auto& mappings = *CommandManager::get().getKeyMappings();
        CommandManager::get().registerAllCommandsForTarget (&target);
        ShortcutEditor editor;
        auto* reset = editor.getResetButton();
        ASSERT_NE (reset, nullptr);
        EXPECT_TRUE (reset->isVisible());

        const juce::KeyPress f9 (juce::KeyPress::F9Key), f10 (juce::KeyPress::F10Key);
        // Moves the command from its default F9 to F10, so a reset shows twice: F9 works again and
        // F10 is free.
        mappings.removeKeyPress (f9);
        mappings.addKeyPress (0x7001, f10);

        prompts.replyAlert (0);
        // Calling the handler directly runs it at once, with no message loop needed.
        reset->onClick();
        EXPECT_EQ (mappings.findCommandForKeyPress (f10), 0x7001) << "cancelled: nothing changes";
        ASSERT_EQ (prompts.getAsked().size(), 1u);
        EXPECT_EQ (prompts.getAsked()[0].title, "Reset to defaults");

        prompts.replyAlert (1);
        reset->onClick();
        EXPECT_EQ (mappings.findCommandForKeyPress (f9), 0x7001);
        // 0 is what the mappings give for a key without a command.
        EXPECT_EQ (mappings.findCommandForKeyPress (f10), 0);
        EXPECT_EQ (prompts.getNumPending(), 0);
    }
    CommandManager::release();
}
