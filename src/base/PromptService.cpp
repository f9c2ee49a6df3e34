/*
 * Routes questions to the user through one installed service, with a fallback that logs each
 * question and answers it as cancelled. The message and question helpers build an alert with
 * numbered buttons and hand it to showAlert, where 0 stands for cancel. postMessage defers its box
 * to the message loop, and RunningLoop objects count the modal loops in progress.
 */
#include "base/PromptService.h"
#include <atomic>

namespace
{
// Not owned: install() only stores the address and nothing here deletes it. Null means that get()
// returns the fallback.
std::atomic<PromptService*> installedService { nullptr };

/** Answers every question as cancelled and logs it, without a window:
    what the base layer can do before the user interface has installed its
    modal service (or after it has taken it away). */
class UnansweredPrompts final : public PromptService
{
public:
    int showAlert (const Alert& alert) override { return unanswered ("alert", alert.title + ": " + alert.message); }

    bool askForName (const juce::String& title, const juce::String&, juce::String&) override
    {
        // Comes out false, and the caller's name is left as it was.
        return unanswered ("name", title) != 0;
    }

    std::optional<juce::File> chooseFileToOpen (const juce::String& title, const juce::File&,
                                                const juce::String&) override
    {
        // The empty optional, not the returned 0, tells the caller that nothing was chosen.
        unanswered ("file to open", title);
        return {};
    }

    std::optional<juce::File> chooseFileToSave (const juce::String& title, const juce::File&,
                                                const juce::String&) override
    {
        unanswered ("file to save", title);
        return {};
    }

    std::optional<juce::Array<juce::File>> chooseFolders (const juce::String& title,
                                                          const juce::Array<juce::File>&) override
    {
        unanswered ("folders", title);
        return {};
    }

    int showMenu (const juce::PopupMenu&) override { return unanswered ("menu", {}); }
    int showDialog (const juce::String& name, juce::Component&) override { return unanswered ("dialog", name); }

    int showCallOut (const juce::String& name, juce::Component&, juce::Rectangle<int>) override
    {
        return unanswered ("call-out", name);
    }

private:
    // The 0 matches the cancel button of askOkCancel and askYesNoCancel, so callers need no
    // special case for a missing service.
    static int unanswered (const char* kind, const juce::String& text)
    {
        juce::Logger::writeToLog ("Unanswered " + juce::String (kind) + " (no prompt service installed): " + text);
        return 0;
    }
};
} // namespace

namespace
{
int runningLoops = 0; // message thread only
} // namespace

// Counts for as long as the object lives, so nested loops add up: a call-out opened inside another
// counted loop gives 2.
PromptService::RunningLoop::RunningLoop()
{
    ++runningLoops;
}

PromptService::RunningLoop::~RunningLoop()
{
    --runningLoops;
}

int PromptService::getNumRunningLoops()
{
    return runningLoops;
}

// Blocks until the box is dismissed and returns its modal result. If there is no display either,
// the empty area is used as it is.
int PromptService::showCallOut (const juce::String& name, juce::Component& content, juce::Rectangle<int> screenArea)
{
    // Without an anchor the box points at the middle of the main display.
    if (screenArea.isEmpty())
        if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
            screenArea = juce::Rectangle<int> (1, 1).withCentre (display->userArea.getCentre());

    juce::CallOutBox box (content, screenArea, nullptr);
    box.setName (name);
    // Declared just before the loop so that the count covers it, and lowered again on any way out
    // of the function.
    const RunningLoop running;
    const int result = box.runModalLoop();
    // content belongs to the caller, so it is detached before the box is destroyed.
    box.removeChildComponent (&content);
    return result;
}

void PromptService::showMessage (juce::MessageBoxIconType icon, const juce::String& title,
                                 const juce::String& message)
{
    showAlert ({ icon, title, message, { { "OK", 1, juce::KeyPress (juce::KeyPress::returnKey) } } });
}

void PromptService::postMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message)
{
    // Logged first, so the text is kept even when no message manager exists and no box can follow.
    // The queued call asks get() only when it runs, so a service installed after the posting still
    // shows the message.
    juce::Logger::writeToLog (title + ": " + message);
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync ([icon, title, message] { get().showMessage (icon, title, message); });
}

bool PromptService::askOkCancel (juce::MessageBoxIconType icon, const juce::String& title,
                                 const juce::String& message, const juce::String& ok, const juce::String& cancel)
{
    // Any result other than 1 counts as cancel, including the fallback's 0.
    return showAlert ({ icon, title, message,
                        { { ok, 1, juce::KeyPress (juce::KeyPress::returnKey) },
                          { cancel, 0, juce::KeyPress (juce::KeyPress::escapeKey) } } })
           == 1;
}

int PromptService::askYesNoCancel (juce::MessageBoxIconType icon, const juce::String& title,
                                   const juce::String& message, const juce::String& yes, const juce::String& no,
                                   const juce::String& cancel)
{
    // Returns 1 for yes, 2 for no and 0 for cancel. No has no shortcut key.
    return showAlert ({ icon, title, message,
                        { { yes, 1, juce::KeyPress (juce::KeyPress::returnKey) },
                          { no, 2, {} },
                          { cancel, 0, juce::KeyPress (juce::KeyPress::escapeKey) } } });
}

PromptService& PromptService::get()
{
    // Loaded once, so the pointer tested is the one returned even if install() runs in between.
    if (auto* service = installedService.load())
        return *service;

    static UnansweredPrompts fallback;
    return fallback;
}

void PromptService::install (PromptService* service)
{
    // Null brings the fallback back. A service must outlive its installation and any reference
    // still in use from get().
    installedService.store (service);
}
