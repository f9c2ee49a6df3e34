#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

class ControllerEditor;
class ControllerManager;
class ControllersList;
class DataModule;

/** The content of the "Controllers" window: the strip of controllers on
    top, the controller editor below it and "Close" at the bottom right,
    which hides the window.  900 x 800; message thread only. */
class ControllersWindow : public juce::Component,
                          public juce::Button::Listener
{
public:
    ControllersWindow (ControllerManager* manager, DataModule* dataModule);
    ~ControllersWindow() override;

    ControllerEditor& getEditor() noexcept { return *editor; }
    ControllersList& getList() noexcept { return *list; }
    juce::TextButton& getCloseButton() noexcept { return *closeButton; }

    void buttonClicked (juce::Button* button) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    ControllerManager* manager;
    DataModule* dataModule;
    std::unique_ptr<ControllerEditor> editor;
    std::unique_ptr<ControllersList> list;
    std::unique_ptr<juce::TextButton> closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControllersWindow)
};
