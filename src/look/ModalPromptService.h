#pragma once

#include "base/PromptService.h"

/** The real prompt service: modal JUCE windows. */
class ModalPromptService : public PromptService
{
public:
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
};
