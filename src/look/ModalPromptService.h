#pragma once

#include "base/PromptService.h"

/** The real prompt service: modal JUCE windows.  Alerts, name boxes,
    dialogs and file choosers open centred on the program's main window once
    it is given (setMainWindow) and showing; before that, centred on the
    screen. */
class ModalPromptService : public PromptService
{
public:
    /** How far right of and below the pointer a menu opened while a mouse
        button is down keeps its first item (see showMenu). */
    static constexpr int menuGapFromPressPointer = 6;

    /** The window the boxes open over; held weakly, null for none. */
    void setMainWindow (juce::Component* window);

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

private:
    /** The main window when it is showing, else null (the screen). */
    juce::Component* getCentreTarget() const;
    /** One file or folder, in the framework's own file browser box, as the
        browser's flags ask. */
    std::optional<juce::File> chooseFile (const juce::String& title, const juce::File& initial,
                                          const juce::String& patterns, int flags);

    juce::Component::SafePointer<juce::Component> mainWindow;
};
