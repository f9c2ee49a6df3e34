#pragma once

#include <juce_core/juce_core.h>
#include <optional>

/** The two dialogs of the project's templates, which the user interface
    builds ("New Template" with its name and description editors, and the
    "New Project" template browser) and shows through the prompt service.
    The project asks through this and never sees the components.  Message
    thread only. */
class TemplateDialogs
{
public:
    virtual ~TemplateDialogs() = default;

    struct NewTemplate
    {
        juce::String name, description;
    };

    /** "New Template": empty when cancelled. */
    virtual std::optional<NewTemplate> askForNewTemplate() = 0;

    /** "New Project" over the templates in folder: empty when cancelled;
        an empty file for "Empty Project" or no row chosen; otherwise the
        chosen template's file. */
    virtual std::optional<juce::File> chooseTemplate (const juce::File& folder) = 0;
};
