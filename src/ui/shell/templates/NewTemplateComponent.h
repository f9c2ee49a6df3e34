#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** The content of the "New Template" dialog: the template's name and a
    description.  "Save" ends the dialog with 1, "Cancel" with 0; the caller
    reads the two editors afterwards.  400 x 200.  Message thread only. */
class NewTemplateComponent : public juce::Component,
                             public juce::Button::Listener
{
public:
    NewTemplateComponent();
    ~NewTemplateComponent() override;

    juce::TextEditor& getNameEditor() noexcept { return *nameEditor; }
    juce::TextEditor& getDescriptionEditor() noexcept { return *descEditor; }

    /** A caption of the template dialogs: centred left, not editable, in
        the look-and-feel's text colour. */
    static std::unique_ptr<juce::Label> makeLabel (const juce::String& name, const juce::String& text, float height);

    void paint (juce::Graphics& g) override;
    void resized() override;
    void buttonClicked (juce::Button* button) override;

private:
    std::unique_ptr<juce::TextEditor> nameEditor;
    std::unique_ptr<juce::Label> nameLabel;
    std::unique_ptr<juce::TextEditor> descEditor;
    std::unique_ptr<juce::Label> descLabel;
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<juce::TextButton> btnSave;
    std::unique_ptr<juce::TextButton> btnCancel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NewTemplateComponent)
};
