/*
 * Plays back scripted answers to the prompts raised by the code under test. The reply functions
 * append to one queue; each prompt override describes its question to next(), which logs it and
 * takes the front entry, and then reads from that entry just the members it needs. Kinds are not
 * matched: a reply goes to whichever question comes first, so replies must be queued in the order
 * of the prompts.
 */
#include "support/ScriptedPrompts.h"
#include <gtest/gtest.h>

ScriptedPrompts::ScriptedPrompts() { PromptService::install (this); }

ScriptedPrompts::~ScriptedPrompts() { PromptService::install (nullptr); }

void ScriptedPrompts::replyAlert (int result) { replies.push_back ({ false, result, {}, {}, {} }); }
void ScriptedPrompts::replyName (const juce::String& name) { replies.push_back ({ false, 1, name, {}, {} }); }
// The cancel flag makes next() return nullopt, so the 0 is never read.
void ScriptedPrompts::replyCancel() { replies.push_back ({ true, 0, {}, {}, {} }); }
void ScriptedPrompts::replyFile (const juce::File& file) { replies.push_back ({ false, 1, {}, { file }, {} }); }
void ScriptedPrompts::replyFolders (const juce::Array<juce::File>& folders)
{
    replies.push_back ({ false, 1, {}, folders, {} });
}
void ScriptedPrompts::replyMenu (int itemId) { replies.push_back ({ false, itemId, {}, {}, {} }); }
void ScriptedPrompts::replyMenu (int itemId, std::function<void()> whileOpen)
{
    // showMenu drops the callback's 0 and returns itemId; a dialog that took this reply would
    // return the 0 instead.
    replies.push_back ({ false, itemId, {}, {}, [whileOpen = std::move (whileOpen)] (juce::Component&) {
                            whileOpen();
                            return 0;
                        } });
}
void ScriptedPrompts::replyDialog (std::function<int (juce::Component&)> answer)
{
    replies.push_back ({ false, 1, {}, {}, std::move (answer) });
}

std::optional<ScriptedPrompts::Reply> ScriptedPrompts::next (const Asked& question)
{
    // Logged before the queue is looked at, so a question that is cancelled or finds no reply
    // still shows in getAsked().
    asked.push_back (question);
    if (replies.empty())
    {
        ADD_FAILURE() << "Unexpected " << question.kind << " \"" << question.title << "\": "
                      << question.message;
        return std::nullopt;
    }
    // Copied, since pop_front destroys the queued entry.
    auto reply = replies.front();
    replies.pop_front();
    if (reply.cancel)
        return std::nullopt;
    return reply;
}

int ScriptedPrompts::showAlert (const Alert& alert)
{
    juce::StringArray buttons;
    for (auto& b : alert.buttons)
        buttons.add (b.text);
    auto reply = next ({ "alert", alert.title, alert.message, buttons });
    return reply ? reply->number : 0;
}

bool ScriptedPrompts::askForName (const juce::String& title, const juce::String& label, juce::String& name)
{
    auto reply = next ({ "name", title, label, { "OK", "Cancel" } });
    if (! reply)
        return false;
    // Written on acceptance only: after a cancel the caller's text is untouched.
    name = reply->text;
    return true;
}

std::optional<juce::File> ScriptedPrompts::chooseFileToOpen (const juce::String& title, const juce::File&,
                                                             const juce::String& patterns)
{
    auto reply = next ({ "open", title, patterns, {} });
    // A reply that holds no file, such as one from replyAlert, counts as a cancel too.
    if (! reply || reply->files.isEmpty())
        return std::nullopt;
    return reply->files.getFirst();
}

std::optional<juce::File> ScriptedPrompts::chooseFileToSave (const juce::String& title, const juce::File&,
                                                             const juce::String& patterns)
{
    auto reply = next ({ "save", title, patterns, {} });
    if (! reply || reply->files.isEmpty())
        return std::nullopt;
    return reply->files.getFirst();
}

std::optional<juce::Array<juce::File>> ScriptedPrompts::chooseFolders (const juce::String& title,
                                                                       const juce::Array<juce::File>&)
{
    auto reply = next ({ "folders", title, {}, {} });
    if (! reply)
        return std::nullopt;
    // Unlike the file choosers, an empty list is passed on as an accepted answer.
    return reply->files;
}

int ScriptedPrompts::showMenu (const juce::PopupMenu& menu)
{
    juce::StringArray items;
    // The true makes the iterator enter submenus, so their items join the same flat list.
    for (juce::PopupMenu::MenuItemIterator it (menu, true); it.next();)
        if (! it.getItem().isSeparator)
            items.add (it.getItem().text);
    auto reply = next ({ "menu", {}, {}, items });
    if (reply && reply->dialog)
    {
        // The callback's signature wants a component and a menu has none to give, so it gets an
        // empty one.
        juce::Component none;
        reply->dialog (none);
    }
    return reply ? reply->number : 0;
}

int ScriptedPrompts::showDialog (const juce::String& name, juce::Component& content)
{
    auto reply = next ({ "dialog", name, {}, {} });
    if (! reply)
        return 0;
    // Without a callback the number is the result: after replyAlert (2) the dialog returns 2.
    return reply->dialog ? reply->dialog (content) : reply->number;
}

int ScriptedPrompts::showCallOut (const juce::String& name, juce::Component& content, juce::Rectangle<int>)
{
    auto reply = next ({ "callout", name, {}, {} });
    if (! reply)
        return 0;
    return reply->dialog ? reply->dialog (content) : reply->number;
}
