#pragma once

#include <juce_gui_basics/juce_gui_basics.h>
#include <memory>

/** The content of the "New Project" dialog: "Empty Project" and every file
    of the templates folder (hidden files aside), each with its description,
    two lines per row.  The folder is scanned on the thread
    "TemplateSearchThread"; each finished scan rebuilds the list on the
    message thread, reading each file whole with the project's own reader,
    so a file that is no project is listed under its name with no
    description.  Until the first scan has finished the list is empty.
    "New Project" ends the dialog with 1, "Cancel" with 0; the caller then
    reads the selected row's "Path" (empty for "Empty Project").  400 x 400.
    Message thread only, apart from the scan. */
class TemplateBrowser : public juce::Component,
                        public juce::ListBoxModel,
                        public juce::ChangeListener,
                        public juce::Button::Listener
{
public:
    explicit TemplateBrowser (const juce::File& templatesFolder);
    ~TemplateBrowser() override;

    /** "templateList" with one "template" per row: "Name", "Path" and the
        properties of the file's root; invalid until the first scan ends. */
    const juce::ValueTree& getTemplates() const noexcept { return templates; }
    juce::ListBox& getListBox() noexcept { return *templateList; }

    /** The file of the selected row; an empty file for "Empty Project" or
        when no row is selected. */
    juce::File getChosenFile() const;

    //==========================================================================
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected) override;
    void buttonClicked (juce::Button* button) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    juce::ValueTree templates;
    std::unique_ptr<juce::TimeSliceThread> searchThread;
    std::unique_ptr<juce::DirectoryContentsList> directoryList;
    std::unique_ptr<juce::TextButton> newButton;
    std::unique_ptr<juce::TextButton> cancelButton;
    std::unique_ptr<juce::ListBox> templateList;
    std::unique_ptr<juce::Label> projectLabel;
    std::unique_ptr<juce::Label> tempLabel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TemplateBrowser)
};
