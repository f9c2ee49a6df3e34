#pragma once

#include <juce_core/juce_core.h>

/** Names of the value tree that stores a folder tree's layout (the project
    keeps the global snapshot folders in one). */
namespace FolderTreeIds
{
inline const juce::Identifier ID { "ID" };
inline const juce::Identifier idInt { "idInt" };
inline const juce::Identifier name { "name" };
inline const juce::Identifier contentType { "contentType" };
inline const juce::Identifier sub { "sub" }; // type of a sub-folder's node

/** An item's node type: this text followed by the item's unique name. */
inline const juce::String contentPrefix { "content" };

/** Values of contentType. */
inline const juce::String folder { "folder" };
inline const juce::String item { "item" };
} // namespace FolderTreeIds
