#pragma once

#include <juce_core/juce_core.h>

/** The modal name prompt behind every new-name and rename question.  Shows
    the box with the caller's name in its "NameBox" editor; on "OK" (or Return)
    writes the text, exactly as typed, into name and returns true; on "Cancel"
    (or Escape) returns false and leaves name unchanged.  Empty and duplicate
    names are the caller's business.

    It asks through PromptService, so tests answer it with scripted replies.
    Safe to call before the program has a main window. */
bool askForName (const juce::String& title, const juce::String& label, juce::String& name);
