#include "support/TestHelpers.h"
#include "ui/options/ShortcutEditor.h"
#include "ui/shell/CommandManager.h"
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

        if (TestHelpers::hasDisplay())
        {
            juce::DialogWindow dialog ("Edit Keyboard Shortcuts", juce::Colours::black, true);
            dialog.setContentNonOwned (&editor, true);
            int result = -1;
            dialog.enterModalState (false, juce::ModalCallbackFunction::create ([&result] (int r) { result = r; }));
            editor.getOkButton().triggerClick();
            TestHelpers::runMessageLoopUntil ([&] { return result != -1; }, 2000);
            EXPECT_EQ (result, 1);
            dialog.clearContentComponent();
        }
    }
    CommandManager::release();
}
