/*
 * Hands the name question straight on to the PromptService instance.
 */
#include "ui/look/AskForName.h"
#include "base/PromptService.h"

bool askForName (const juce::String& title, const juce::String& label, juce::String& name)
{
    return PromptService::get().askForName (title, label, name);
}
