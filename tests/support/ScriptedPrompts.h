#pragma once

#include "base/PromptService.h"
#include <deque>

/** A prompt service for tests: installed for its lifetime, it answers every
    question from the replies queued beforehand, in order, and records what was
    asked.  A question with no queued reply fails the test and is answered as
    cancelled, so no test ever waits on a dialog. */
class ScriptedPrompts : public PromptService
{
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;

    struct Asked
    {
        juce::String kind; // "alert", "name", "open", "save", "folders", "menu", "dialog", "callout"
        juce::String title, message;
        juce::StringArray buttons; // an alert's buttons; a menu's item texts
        juce::String initialText;  // the text a name box opened with
    };

    /** Replies, consumed in order by the next question of any kind. */
    void replyAlert (int result);
    void replyName (const juce::String& name);          // "OK" with this text
    void replyCancel();                                  // cancel / Escape for any question
    void replyFile (const juce::File& file);
    void replyFolders (const juce::Array<juce::File>& folders);
    void replyMenu (int itemId);
    /** A menu answered with itemId after whileOpen has run, as if something
        happened while the menu was open. */
    void replyMenu (int itemId, std::function<void()> whileOpen);
    /** For showDialog and showCallOut: called with the content; returns the
        modal result. */
    void replyDialog (std::function<int (juce::Component&)> answer);

    const std::vector<Asked>& getAsked() const { return asked; }
    int getNumPending() const { return (int) replies.size(); }
    /** Drops the replies no question took (those queued for a question
        that may or may not come). */
    void forgetReplies() { replies.clear(); }

    int showAlert (const Alert& alert) override;
    bool askForName (const juce::String& title, const juce::String& label, juce::String& name) override;
    std::optional<juce::File> chooseFileToOpen (const juce::String& title, const juce::File& initial,
                                                const juce::String& patterns) override;
    std::optional<juce::File> chooseFileToSave (const juce::String& title, const juce::File& initial,
                                                const juce::String& patterns) override;
    std::optional<juce::Array<juce::File>> chooseFolders (const juce::String& title,
                                                          const juce::Array<juce::File>& initial) override;
    int showMenu (const juce::PopupMenu& menu) override;
    int showDialog (const juce::String& name, juce::Component& content) override;
    int showCallOut (const juce::String& name, juce::Component& content, juce::Rectangle<int> screenArea) override;

private:
    struct Reply
    {
        bool cancel = false;
        int number = 0;
        juce::String text;
        juce::Array<juce::File> files;
        std::function<int (juce::Component&)> dialog;
    };

    std::optional<Reply> next (const Asked& question);

    std::deque<Reply> replies;
    std::vector<Asked> asked;
};
