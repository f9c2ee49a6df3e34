#pragma once

#include "base/PromptService.h"
#include <memory>

/** A prompt service that answers from a file instead of showing windows, so
    that a test can run the program as a child process and still answer its
    questions.  Only tests use it: the program installs it when the
    environment variable VELARION_PROMPT_REPLIES names a reply file.

    The reply file is XML: a root "PromptReplies" whose "Reply" children are
    used in order, one per question of any kind:

        <PromptReplies>
          <Reply result="1" folders="/a/plugins;/b/plugins"/>
          <Reply cancel="1"/>
        </PromptReplies>

    "result" is the alert result, menu item id or dialog result (default 1);
    "text" the name typed; "file" the chosen file; "folders" (separated by
    ';') the chosen folders, and for a custom dialog the folders put into its
    folder list (a juce::FileSearchPathListComponent) before it closes with
    the result, "ticks" (separated by ';') the component names of tick
    boxes of the dialog to tick first and "text" the text for its first text
    editor; "cancel" answers as cancelled.  A question with no reply left
    is answered as cancelled, with a message on standard error.

    Each question is also appended to the file named like the reply file
    with ".asked" added, one line per question: kind, title and what was
    shown (a dialog's folder list), separated by tabs. */
class ReplyFilePrompts : public PromptService
{
public:
    static constexpr const char* environmentVariable = "VELARION_PROMPT_REPLIES";

    explicit ReplyFilePrompts (const juce::File& replyFile);

    /** The service named by the environment, or null when it names none. */
    static std::unique_ptr<ReplyFilePrompts> createFromEnvironment();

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

private:
    /** The next reply, or null when the question is to be cancelled. */
    const juce::XmlElement* next (const juce::String& kind, const juce::String& title, const juce::String& shown);
    static juce::Array<juce::File> foldersOf (const juce::XmlElement& reply);

    juce::File replyFile, askedFile;
    std::unique_ptr<juce::XmlElement> replies;
    int nextReply = 0;
};
