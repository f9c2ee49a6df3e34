#pragma once

#include "library/project/TemplateDialogs.h"

/** The project's template dialogs as the user interface shows them: "New
    Template" (NewTemplateComponent) and "New Project" (TemplateBrowser),
    each as a modal dialog through the prompt service, so that tests answer
    them with scripted replies.  Start-up hands one to the project with
    VrProject::setTemplateDialogs.  Message thread only. */
class ProjectTemplateDialogs : public TemplateDialogs
{
public:
    static inline const juce::String newTemplateTitle { "New Template" };
    static inline const juce::String newProjectTitle { "New Project" };

    std::optional<NewTemplate> askForNewTemplate() override;
    std::optional<juce::File> chooseTemplate (const juce::File& folder) override;
};
