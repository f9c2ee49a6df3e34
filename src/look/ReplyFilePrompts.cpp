/*
 * Answers every prompt from an XML file, showing no window. The constructor loads the replies
 * once; each prompt method then calls next, which logs the question, takes the reply at the
 * current position and gives null for a cancelled one, which the caller turns into 0, false or
 * nullopt. All kinds of prompt share that position and a reply's kind is not checked, so replies
 * must stand in the order in which the program asks: one question more or less shifts all later
 * answers.
 */
#include "look/ReplyFilePrompts.h"
#include "base/XmlFileReader.h"
#include <cstdlib>
#include <iostream>

namespace
{
juce::FileSearchPathListComponent* findFolderList (juce::Component& component)
{
    if (auto* list = dynamic_cast<juce::FileSearchPathListComponent*> (&component))
        return list;
    for (auto* child : component.getChildren())
        if (auto* list = findFolderList (*child))
            return list;
    return nullptr;
}
// Depth first, and the first match of any type wins: if another component met earlier has a tick
// box's name, showDialog ticks nothing for it.
juce::Component* findChildNamed (juce::Component& component, const juce::String& name)
{
    // An empty name, such as the middle part of "a;;b", must match nothing; otherwise it would
    // find the first unnamed component.
    if (name.isNotEmpty() && component.getName() == name)
        return &component;
    for (auto* child : component.getChildren())
        if (auto* found = findChildNamed (*child, name))
            return found;
    return nullptr;
}

template <typename Type>
Type* findChildOfType (juce::Component& component)
{
    if (auto* found = dynamic_cast<Type*> (&component))
        return found;
    for (auto* child : component.getChildren())
        if (auto* found = findChildOfType<Type> (*child))
            return found;
    return nullptr;
}
} // namespace

ReplyFilePrompts::ReplyFilePrompts (const juce::File& file)
    : replyFile (file), askedFile (file.getFullPathName() + ".asked")
{
    const auto read = XmlFileReader::readFile (replyFile, replies);
    if (read.wasOk() && ! replies->hasTagName ("PromptReplies"))
        replies.reset();
    if (replies == nullptr)
        std::cerr << "Cannot read the prompt replies in " << replyFile.getFullPathName() << ": "
                  << read.getErrorMessage() << "\n";
}

std::unique_ptr<ReplyFilePrompts> ReplyFilePrompts::createFromEnvironment()
{
    auto* path = std::getenv (environmentVariable);
    // An unusable path gives no service, so the caller keeps its own prompts. An absolute path to
    // an unreadable file still gives one, which cancels every question.
    if (path == nullptr || *path == 0 || ! juce::File::isAbsolutePath (path))
        return {};
    return std::make_unique<ReplyFilePrompts> (juce::File (path));
}

const juce::XmlElement* ReplyFilePrompts::next (const juce::String& kind, const juce::String& title,
                                                const juce::String& shown)
{
    // Logged before the reply is looked up, so a question without a reply is recorded too. The log
    // is only appended to, so runs with the same reply file add up.
    askedFile.appendText (kind + "\t" + title + "\t" + shown + "\n", false, false, "\n");

    const juce::XmlElement* reply = nullptr;
    if (replies != nullptr)
    {
        // Only "Reply" children count. With nextReply at 2, the third one is taken.
        int index = 0;
        for (auto* r : replies->getChildWithTagNameIterator ("Reply"))
            if (index++ == nextReply)
                reply = r;
    }
    if (reply == nullptr)
    {
        std::cerr << "No reply given for the " << kind << " \"" << title << "\": cancelled\n";
        return nullptr;
    }
    // Moved on before "cancel" is looked at, so a cancelling reply is used up as well.
    ++nextReply;
    return reply->getBoolAttribute ("cancel") ? nullptr : reply;
}

juce::Array<juce::File> ReplyFilePrompts::foldersOf (const juce::XmlElement& reply)
{
    juce::Array<juce::File> folders;
    // Relative and blank parts are dropped: "/a; b; /c" gives /a and /c.
    for (auto& path : juce::StringArray::fromTokens (reply.getStringAttribute ("folders"), ";", ""))
        if (juce::File::isAbsolutePath (path.trim()))
            folders.add (juce::File (path.trim()));
    return folders;
}

int ReplyFilePrompts::showAlert (const Alert& alert)
{
    auto* reply = next ("alert", alert.title, alert.message);
    // A reply without "result" gives 1; result="0" looks the same to the caller as a cancelled
    // alert.
    return reply != nullptr ? reply->getIntAttribute ("result", 1) : 0;
}

bool ReplyFilePrompts::askForName (const juce::String& title, const juce::String& label, juce::String& name)
{
    // The log gets the name proposed by the caller, which stays unchanged on cancel.
    auto* reply = next ("name", title, name);
    if (reply == nullptr)
        return false;
    name = reply->getStringAttribute ("text");
    return true;
}

std::optional<juce::File> ReplyFilePrompts::chooseFileToOpen (const juce::String& title, const juce::File& initial,
                                                              const juce::String&)
{
    auto* reply = next ("open", title, initial.getFullPathName());
    // A missing or relative "file" also counts as cancelled, though its reply is used up.
    if (reply == nullptr || ! juce::File::isAbsolutePath (reply->getStringAttribute ("file")))
        return std::nullopt;
    return juce::File (reply->getStringAttribute ("file"));
}

std::optional<juce::File> ReplyFilePrompts::chooseFileToSave (const juce::String& title, const juce::File& initial,
                                                              const juce::String&)
{
    auto* reply = next ("save", title, initial.getFullPathName());
    if (reply == nullptr || ! juce::File::isAbsolutePath (reply->getStringAttribute ("file")))
        return std::nullopt;
    return juce::File (reply->getStringAttribute ("file"));
}

std::optional<juce::Array<juce::File>> ReplyFilePrompts::chooseFolders (const juce::String& title,
                                                                        const juce::Array<juce::File>& initial)
{
    juce::StringArray shown;
    for (auto& f : initial)
        shown.add (f.getFullPathName());
    auto* reply = next ("folders", title, shown.joinIntoString (";"));
    if (reply == nullptr)
        return std::nullopt;
    // Without "folders" this is an empty array, an accepted choice of nothing, unlike the nullopt
    // of a cancel.
    return foldersOf (*reply);
}

int ReplyFilePrompts::showMenu (const juce::PopupMenu&)
{
    auto* reply = next ("menu", {}, {});
    // Unlike for alerts and dialogs, a missing "result" gives 0 here, the same as a cancel.
    return reply != nullptr ? reply->getIntAttribute ("result") : 0;
}

int ReplyFilePrompts::showDialog (const juce::String& name, juce::Component& content)
{
    auto* list = findFolderList (content);
    // Logs the folders the dialog held before the reply changes them.
    auto* reply = next ("dialog", name, list != nullptr ? list->getPath().toString() : juce::String());
    if (reply == nullptr)
        return 0;

    // folders="" empties the list; without the attribute the list stays as it was.
    if (list != nullptr && reply->hasAttribute ("folders"))
    {
        juce::FileSearchPath path;
        for (auto& folder : foldersOf (*reply))
            path.add (folder);
        list->setPath (path);
    }
    // Tick boxes named in "ticks" (component names, ';' between them) are
    // clicked on, and "text" goes into the dialog's first text editor.
    for (const auto& tickName : juce::StringArray::fromTokens (reply->getStringAttribute ("ticks"), ";", {}))
        if (auto* tick = dynamic_cast<juce::ToggleButton*> (findChildNamed (content, tickName)))
            tick->setToggleState (true, juce::sendNotificationSync);
    // Set without a change message, unlike the ticks, whose listeners run at once.
    if (reply->hasAttribute ("text"))
        if (auto* editor = findChildOfType<juce::TextEditor> (content))
            editor->setText (reply->getStringAttribute ("text"), false);

    return reply->getIntAttribute ("result", 1);
}
