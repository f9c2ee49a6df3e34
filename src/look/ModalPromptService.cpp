#include "look/ModalPromptService.h"
#include "look/ColourPalette.h"

namespace
{
/** A modal box needs the message thread and a screen to appear on.  Without
    them (a call from another thread, or no display at all) the question is
    answered as cancelled instead of hanging or crashing; nothing else is
    needed, in particular not the program's main window. */
bool canShowModalBox()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
    {
        jassertfalse;
        return false;
    }
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

/** A label whose text is being edited is modal until the edit ends.  A
    question that comes up ends such edits first, as a click elsewhere
    would (each label keeps or drops the typed text by its own rule), so
    that the box never comes up over another modal component: raising the
    box would raise the label's window again, and a window that raises
    another when it comes to the front (a plug-in window's header and its
    editor window) would do so without end. */
void endEditsOfLabels()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    // Ending one edit may end or start others: the list is looked at anew
    // each time, a bounded number of times.
    for (int round = 0; round < 16; ++round)
    {
        juce::Label* edited = nullptr;
        for (int i = 0; i < modal.getNumModalComponents() && edited == nullptr; ++i)
            if (auto* label = dynamic_cast<juce::Label*> (modal.getModalComponent (i)))
                if (label->isBeingEdited())
                    edited = label;
        if (edited == nullptr)
            return;
        static_cast<juce::Component*> (edited)->inputAttemptWhenModal();
        if (edited->isBeingEdited())
            edited->hideEditor (true); // a label that would not let go
    }
}

/** Puts the caret into a box's editor once the box is on screen.  The box
    asks for the keyboard as it enters its modal state, before its window is
    mapped, when X refuses it: the keys would still go to the main window.
    So the window takes the focus once it can, for up to two seconds. */
class CaretWhenShown : private juce::Timer
{
public:
    explicit CaretWhenShown (juce::TextEditor& editorToFocus) : editor (editorToFocus) { startTimer (intervalMs); }
    ~CaretWhenShown() override { stopTimer(); }

private:
    static constexpr int intervalMs = 20;
    static constexpr int attempts = 100;

    void timerCallback() override
    {
        auto* peer = editor.getPeer();
        if (++ticks > attempts)
            return stopTimer();
        if (peer == nullptr || ! editor.isShowing())
            return;

        if (! peer->isFocused())
            peer->grabFocus();
        if (! editor.hasKeyboardFocus (false))
            editor.grabKeyboardFocus();
        if (peer->isFocused() && editor.hasKeyboardFocus (false))
            stopTimer();
    }

    juce::TextEditor& editor;
    int ticks = 0;
};
} // namespace

void ModalPromptService::setMainWindow (juce::Component* window)
{
    mainWindow = window;
}

juce::Component* ModalPromptService::getCentreTarget() const
{
    auto* window = mainWindow.getComponent();
    return window != nullptr && window->isShowing() ? window : nullptr;
}

int ModalPromptService::showAlert (const Alert& alert)
{
    if (! canShowModalBox())
        return 0;
    endEditsOfLabels();

    juce::AlertWindow window (alert.title, alert.message, alert.icon, getCentreTarget());
    for (auto& button : alert.buttons)
        window.addButton (button.text, button.result, button.shortcut);
    const RunningLoop running;
    return window.runModalLoop();
}

bool ModalPromptService::askForName (const juce::String& title, const juce::String& label, juce::String& name)
{
    if (! canShowModalBox())
        return false;
    endEditsOfLabels();

    // No icon, so the look-and-feel starts the text at the box's left edge.
    juce::AlertWindow window (title, {}, juce::MessageBoxIconType::NoIcon, getCentreTarget());
    window.addTextEditor ("NameBox", name, label, false);
    window.addButton (TRANS ("OK"), 1, juce::KeyPress (juce::KeyPress::returnKey));
    window.addButton (TRANS ("Cancel"), 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The caret starts in the field (the box itself would take the keys
    // otherwise), and Return there takes the typed name at once.
    auto& editor = *window.getTextEditor ("NameBox");
    editor.onReturnKey = [&window] { window.exitModalState (1); };
    window.enterModalState (true);
    editor.grabKeyboardFocus();
    const CaretWhenShown caret (editor);

    const RunningLoop running;
    if (window.runModalLoop() == 0)
        return false;

    name = window.getTextEditorContents ("NameBox");
    return true;
}

std::optional<juce::File> ModalPromptService::chooseFile (const juce::String& title, const juce::File& initial,
                                                          const juce::String& patterns, int flags)
{
    if (! canShowModalBox())
        return std::nullopt;
    endEditsOfLabels();

    const bool save = (flags & juce::FileBrowserComponent::saveMode) != 0;
    const bool files = (flags & juce::FileBrowserComponent::canSelectFiles) != 0;
    juce::WildcardFileFilter filter (patterns.isNotEmpty() ? patterns : juce::String ("*"), "*", {});
    juce::FileBrowserComponent browser (flags, initial, files ? &filter : nullptr, nullptr);

    // A whole path typed into the name box and Return picks that file at
    // once; the browser alone would only move to its folder and wait for a
    // second Return.
    for (auto* child : browser.getChildren())
    {
        if (auto* nameBox = dynamic_cast<juce::TextEditor*> (child); nameBox != nullptr && files)
        {
            auto browserReturn = nameBox->onReturnKey;
            nameBox->onReturnKey = [browserReturn, nameBox, &browser, save] {
                const auto typed = nameBox->getText().trim();
                if (browserReturn != nullptr)
                    browserReturn();
                if (! typed.containsChar (juce::File::getSeparatorChar()) || browser.getNumSelectedFiles() != 1)
                    return;
                const auto file = browser.getSelectedFile (0);
                if (! file.isDirectory() && (save || file.existsAsFile())
                    && nameBox->getText() == file.getFileName())
                    browser.fileDoubleClicked (file);
            };
        }
    }

    // The program's own box, not a desktop dialog program: it opens
    // centred on the main window, in the program's look.
    juce::FileChooserDialogBox box (title, {}, browser, save, colourDarkGrey);
    box.centreWithDefaultSize (getCentreTarget());
    const RunningLoop running;
    const bool chosen = box.runModalLoop() != 0;
    box.setVisible (false);

    if (! chosen)
        return std::nullopt;
    const auto result = browser.getSelectedFile (0);
    if (result == juce::File())
        return std::nullopt;
    return result;
}

std::optional<juce::File> ModalPromptService::chooseFileToOpen (const juce::String& title, const juce::File& initial,
                                                                const juce::String& patterns)
{
    return chooseFile (title, initial, patterns,
                       juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles);
}

std::optional<juce::File> ModalPromptService::chooseFileToSave (const juce::String& title, const juce::File& initial,
                                                                const juce::String& patterns)
{
    return chooseFile (title, initial, patterns,
                       juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles);
}

std::optional<juce::Array<juce::File>> ModalPromptService::chooseFolders (const juce::String& title,
                                                                          const juce::Array<juce::File>& initial)
{
    if (auto folder = chooseFile (title, initial.isEmpty() ? juce::File() : initial.getFirst(), {},
                                  juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories))
        return juce::Array<juce::File> { *folder };
    return std::nullopt;
}

int ModalPromptService::showMenu (const juce::PopupMenu& menu)
{
    endEditsOfLabels();
    auto copy = menu;

    // A menu opened by a press takes that button's release, once the menu
    // is a quarter of a second old, as a pick of the item under the
    // pointer, and at the pointer opens its first item right there: a
    // right click held a moment would pick it.  Such a menu opens a little
    // to the right of and below the pointer instead, clear of it.
    auto options = juce::PopupMenu::Options();
    if (juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
    {
        const auto pointer = juce::Desktop::getMousePosition();
        options = options.withTargetScreenArea ({ pointer.x + menuGapFromPressPointer, pointer.y, 1,
                                                  menuGapFromPressPointer });
    }
    const RunningLoop running;
    return copy.showMenu (options);
}

int ModalPromptService::showDialog (const juce::String& name, juce::Component& content)
{
    endEditsOfLabels();
    juce::DialogWindow::LaunchOptions options;
    options.content.setNonOwned (&content);
    options.dialogTitle = name;
    options.escapeKeyTriggersCloseButton = true;
    options.resizable = content.getProperties()[resizableDialogProperty];
    options.useNativeTitleBar = false; // the program draws its own title bars
    options.dialogBackgroundColour = colourDarkGrey; // what the content leaves unpainted (a button band)
    options.componentToCentreAround = getCentreTarget();

    // As LaunchOptions::runModal, with the size the content came with as
    // the smallest a resizable dialog can take.
    auto* dialog = options.create();
    if (options.resizable)
        dialog->setResizeLimits (dialog->getWidth(), dialog->getHeight(), std::numeric_limits<int>::max(),
                                 std::numeric_limits<int>::max());
    dialog->enterModalState (true, nullptr, true);
    const RunningLoop running;
    return dialog->runModalLoop();
}
