#pragma once

#include "library/DataModule.h"
#include "ui/shell/vrMainWindow.h"
#include <functional>

/** The program's main window: holds a counted reference to the data module
    and the root user-interface component (its content), is the first
    application command target with the eight project commands, stores its
    state in the settings (the quit sequence asks it to), and switches kiosk
    (full-screen) mode.

    The project commands are carried out by the application (onProjectCommand),
    which is the one place that reaches the project; "Exit" is the close
    button. */
class ApplicationWindow : public vrMainWindow,
                          public juce::ApplicationCommandTarget
{
public:
    ApplicationWindow();
    /** Removes the menu bar, releases the data module, then deletes the
        content. */
    ~ApplicationWindow() override;

    void setDataModule (DataModule::Ptr module) { dataModule = std::move (module); }
    DataModule* getDataModule() const noexcept { return dataModule.get(); }

    /** Runs a project command (any id but "Exit"); returns false for an id
        it does not carry out. */
    std::function<bool (juce::CommandID)> onProjectCommand;

    /** Asks the application to quit. */
    void closeButtonPressed() override;

    /** Stores "MainWindowFullScreen" (the kiosk state) and
        "MainWindowStateString" in the settings. */
    void storeWindowState (juce::PropertiesFile& settings);

    /** On: kiosk mode for this window (menus and bars still allowed); off:
        kiosk mode ends and the window uses the program's own title bar. */
    void setFullScreenMode (bool on);

    /** The displays changed: their rates are capped again (WindowFrameRate). */
    void parentSizeChanged() override;

    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    bool perform (const InvocationInfo& info) override;

private:
    DataModule::Ptr dataModule;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ApplicationWindow)
};
