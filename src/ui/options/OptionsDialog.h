#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The frame of the options windows: a tabbed component with its tabs on
    the left, filling the window, and an "OK" button ("okButton") over the
    bottom-right corner of the tabbed area that ends the modal state of the
    enclosing dialog window with 1.

    Subclasses add their pages with addPage.  The pages write each setting
    the moment its control changes, so OK only closes, and closing the
    dialog with its close button or Escape keeps every change just the same.

    The whole dialog is drawn with the program's tab look (the process-wide
    SpecialLooks, when the application has made it).  Message thread only;
    it lives only while its modal dialog runs. */
class OptionsDialog : public juce::Component,
                      public juce::Button::Listener
{
public:
    OptionsDialog();
    ~OptionsDialog() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void buttonClicked (juce::Button*) override;

    juce::TabbedComponent& getTabs() noexcept { return tabs; }
    juce::TextButton& getOkButton() noexcept { return okButton; }

    static constexpr juce::uint32 backgroundColour = 0xff2d2a2a;
    static constexpr juce::uint32 tabColour = 0xff3b3b3b;
    static constexpr int defaultTabBarDepth = 59;

protected:
    /** Adds a page as a tab in the pages' colour; the tabs own and delete it. */
    void addPage (const juce::String& title, juce::Component* page);

private:
    juce::TabbedComponent tabs { juce::TabbedButtonBar::TabsAtLeft };
    juce::TextButton okButton { "OK" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OptionsDialog)
};
