/*
 * Shows each dialog with its content as a local object, which outlives the showDialog call so that
 * the answer can be read from it.
 */
#include "ui/shell/templates/ProjectTemplateDialogs.h"
#include "base/PromptService.h"
#include "ui/shell/templates/NewTemplateComponent.h"
#include "ui/shell/templates/TemplateBrowser.h"

std::optional<TemplateDialogs::NewTemplate> ProjectTemplateDialogs::askForNewTemplate()
{
    NewTemplateComponent content;
    if (PromptService::get().showDialog (TRANS (newTemplateTitle), content) != 1)
        return std::nullopt;

    return NewTemplate { content.getNameEditor().getText(), content.getDescriptionEditor().getText() };
}

std::optional<juce::File> ProjectTemplateDialogs::chooseTemplate (const juce::File& folder)
{
    TemplateBrowser browser (folder);
    if (PromptService::get().showDialog (TRANS (newProjectTitle), browser) != 1)
        return std::nullopt;

    // May be an empty File, for "Empty Project" or no selection; nullopt alone means the dialog
    // was not accepted.
    return browser.getChosenFile();
}
