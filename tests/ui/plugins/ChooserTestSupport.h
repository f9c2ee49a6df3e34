#pragma once

// Plug-in types made in code for the chooser's tests, a readable dump of
// the chooser's tree, and the scripted answer that picks a type in the
// chooser as a user does (search, then Return).

#include "ui/plugins/PluginGrid.h"
#include "ui/plugins/PluginListTree.h"
#include "ui/plugins/PluginMenuComponent.h"
#include <juce_audio_processors/juce_audio_processors.h>
#include <functional>

namespace ChooserTestSupport
{
inline juce::PluginDescription makeType (const juce::String& name, const juce::String& file,
                                         const juce::String& vendor = {}, const juce::String& category = {},
                                         const juce::String& format = "VST3", int uid = 0)
{
    juce::PluginDescription type;
    type.name = name;
    type.descriptiveName = name;
    type.fileOrIdentifier = file;
    type.manufacturerName = vendor;
    type.category = category;
    type.pluginFormatName = format;
    type.uniqueId = type.deprecatedUid = uid != 0 ? uid : (int) (juce::uint32) file.hashCode();
    return type;
}

/** The tree below an item: "[group]" with its items indented, a row's name,
    and "{a, b}" for a thumbnail row. */
inline juce::StringArray dump (juce::TreeViewItem& parent, const juce::String& indent = {})
{
    juce::StringArray lines;
    for (int i = 0; i < parent.getNumSubItems(); ++i)
    {
        auto* item = parent.getSubItem (i);
        if (auto* folder = dynamic_cast<PluginListTree::PluginListFolder*> (item))
        {
            lines.add (indent + "[" + folder->name + "]");
            lines.addArray (dump (*folder, indent + "  "));
        }
        else if (auto* row = dynamic_cast<PluginListTree::PluginListItem*> (item))
        {
            lines.add (indent + row->getDescription().descriptiveName);
        }
        else if (auto* thumbnails = dynamic_cast<PluginListTree::ThumbnailListItem*> (item))
        {
            juce::StringArray names;
            for (const auto* type : thumbnails->getPlugins())
                names.add (type->descriptiveName);
            lines.add (indent + "{" + names.joinIntoString (", ") + "}");
        }
    }
    return lines;
}

inline juce::StringArray dump (PluginListTree& tree) { return dump (tree.getRootFolder()); }

/** Types the text into the chooser's search field in text view, as the
    field's change message would hand it on. */
inline void search (PluginMenuComponent& chooser, const juce::String& text)
{
    chooser.getViewSelector().setSelectedItemIndex (0, juce::sendNotificationSync);
    chooser.getSearchField().setText (text, false);
    chooser.getTree().textEditorTextChanged (chooser.getSearchField());
}

/** A scripted answer to the chooser's call-out: the first type whose
    name holds the text, picked with Return. */
inline std::function<int (juce::Component&)> pick (const juce::String& text)
{
    return [text] (juce::Component& content) {
        auto& chooser = dynamic_cast<PluginMenuComponent&> (content);
        search (chooser, text);
        chooser.keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
        return 0;
    };
}
} // namespace ChooserTestSupport
