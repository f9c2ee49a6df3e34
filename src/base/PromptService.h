#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

/** Every modal question the program asks (alerts, name entry, file and
    folder choosers, menus, custom dialogs) goes through this one service.
    The user interface installs the real one, which shows modal windows,
    when the program starts; tests install a scripted one that answers from
    a list and records what was asked, so no test ever waits on a dialog.

    All calls are made on the message thread and return the user's answer. */
class PromptService
{
public:
    virtual ~PromptService() = default;

    struct Button
    {
        juce::String text;
        int result = 0;          // what the alert returns when this button is chosen
        juce::KeyPress shortcut; // e.g. Return for the default, Escape for cancel
    };

    struct Alert
    {
        juce::MessageBoxIconType icon = juce::MessageBoxIconType::NoIcon;
        juce::String title, message;
        std::vector<Button> buttons;
    };

    /** Shows an alert and returns the result of the chosen button (0 when
        the window is closed without a choice). */
    virtual int showAlert (const Alert& alert) = 0;

    /** A name-entry box; on "OK" writes the text into name and returns true,
        on "Cancel" or Escape returns false and leaves name unchanged. */
    virtual bool askForName (const juce::String& title, const juce::String& label, juce::String& name) = 0;

    /** A file chooser; empty when cancelled. */
    virtual std::optional<juce::File> chooseFileToOpen (const juce::String& title, const juce::File& initial,
                                                        const juce::String& patterns) = 0;
    virtual std::optional<juce::File> chooseFileToSave (const juce::String& title, const juce::File& initial,
                                                        const juce::String& patterns) = 0;

    /** A folder chooser (or a list of folders, e.g. plug-in search paths);
        empty when cancelled. */
    virtual std::optional<juce::Array<juce::File>> chooseFolders (const juce::String& title,
                                                                  const juce::Array<juce::File>& initial) = 0;

    /** A pop-up menu; returns the chosen item id, 0 when dismissed. */
    virtual int showMenu (const juce::PopupMenu& menu) = 0;

    /** A custom modal dialog identified by name (e.g. "Chain Settings").
        The real service shows content in a modal dialog window and returns
        its modal result; a scripted service calls the scripted answer, which
        may fill in what the caller passed through content's properties. */
    virtual int showDialog (const juce::String& name, juce::Component& content) = 0;

    /** A showDialog content whose properties hold this set to true lays
        itself out at any size: the real service lets the user enlarge its
        window (never below the size the content came with). */
    static constexpr const char* resizableDialogProperty = "resizableDialog";

    /** A small panel (e.g. the plug-in chooser) in a call-out box pointing
        at the screen area, run modally; returns the box's modal result (0
        when it was dismissed).  The content stays the caller's.  This form
        shows the box on the desktop; a scripted service answers like
        showDialog. */
    virtual int showCallOut (const juce::String& name, juce::Component& content, juce::Rectangle<int> screenArea);

    /** Convenience forms of showAlert. */
    void showMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);
    bool askOkCancel (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                      const juce::String& ok = "OK", const juce::String& cancel = "Cancel");
    /** Returns 1 for yes, 2 for no, 0 for cancel. */
    int askYesNoCancel (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message,
                        const juce::String& yes = "Yes", const juce::String& no = "No",
                        const juce::String& cancel = "Cancel");

    /** showMessage on the service in use once the message loop runs, for
        code that may run anywhere (start-up, another thread, with a lock
        held).  The debug log gets the message at once; without a message
        manager it is only logged. */
    static void postMessage (juce::MessageBoxIconType icon, const juce::String& title, const juce::String& message);

    /** The service in use.  Until one is installed, a fallback that shows
        nothing: it logs each question and answers it as cancelled. */
    static PromptService& get();

    /** Installs a service (nullptr puts the fallback back).  The caller keeps
        ownership and removes it before deleting it. */
    static void install (PromptService* service);

    /** How many prompts' modal loops are running: those open now and those
        already closed whose loop has not yet handed its answer back to its
        caller.  A caller that must act from the top of the message loop
        (the quit) waits while this is above zero. */
    static int getNumRunningLoops();

protected:
    /** Counts a prompt's modal loop for as long as the object lives; made
        around every modal loop a service runs. */
    struct RunningLoop
    {
        RunningLoop();
        ~RunningLoop();
        RunningLoop (const RunningLoop&) = delete;
        RunningLoop& operator= (const RunningLoop&) = delete;
    };
};
