/*
 * Runs the main window's frame: full screen, closing, saved window state and the project commands.
 * Closing the window and the exit command take the same path, a quit request to the application,
 * so nothing here destroys the window directly. Other project commands are passed on to the
 * onProjectCommand callback.
 */
#include "ui/shell/ApplicationWindow.h"
#include "engine/ids/SettingsKeys.h"
#include "ui/commands/CommandIDs.h"
#include "ui/look/WindowFrameRate.h"

ApplicationWindow::ApplicationWindow()
{
    setResizable (true, false);
}

void ApplicationWindow::parentSizeChanged()
{
    WindowFrameRate::capDisplayRates();
    vrMainWindow::parentSizeChanged();
}

ApplicationWindow::~ApplicationWindow()
{
    // The desktop keeps a pointer to its kiosk component, so it has to let go of this window
    // before the window is destroyed.
    if (isKioskMode())
        juce::Desktop::getInstance().setKioskModeComponent (nullptr, false);

    setMenuBar (nullptr);
    dataModule = nullptr;
    clearContentComponent();
}

void ApplicationWindow::storeWindowState (juce::PropertiesFile& settings)
{
    settings.setValue (SettingsKeys::MainWindowFullScreen, isKioskMode());
    settings.setValue (SettingsKeys::MainWindowStateString, getWindowStateAsString());
}

void ApplicationWindow::closeButtonPressed()
{
    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

// Each desktop call is made only when the mode really changes. Switching off also turns the native
// title bar off, even when the window was not in kiosk mode.
void ApplicationWindow::setFullScreenMode (bool on)
{
    auto& desktop = juce::Desktop::getInstance();

    if (on)
    {
        if (! isKioskMode())
            desktop.setKioskModeComponent (this, true);
    }
    else
    {
        if (isKioskMode())
            desktop.setKioskModeComponent (nullptr, true);
        setUsingNativeTitleBar (false);
    }
}

void ApplicationWindow::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray ({ CommandIDs::exitApplication, CommandIDs::newProject, CommandIDs::openProject,
                         CommandIDs::saveProject, CommandIDs::saveProjectAs, CommandIDs::saveAsTemplate,
                         CommandIDs::closeProject, CommandIDs::renameProject });
}

void ApplicationWindow::getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    fillCommandInfo (commandID, result);
}

// Commands this window does not handle go on to the content component; the cast gives null when
// there is no content or it is no command target, which ends the chain.
juce::ApplicationCommandTarget* ApplicationWindow::getNextCommandTarget()
{
    return dynamic_cast<juce::ApplicationCommandTarget*> (getContentComponent());
}

bool ApplicationWindow::perform (const InvocationInfo& info)
{
    if (info.commandID == CommandIDs::exitApplication)
    {
        closeButtonPressed();
        return true;
    }

    // The list from getAllCommands also decides what is handled here: a command missing from it
    // returns false and can be tried elsewhere. A listed command counts as handled even when no
    // callback is set.
    juce::Array<juce::CommandID> own;
    getAllCommands (own);
    if (! own.contains (info.commandID))
        return false;

    if (onProjectCommand != nullptr)
        onProjectCommand (info.commandID);
    return true;
}
