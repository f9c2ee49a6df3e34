#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The content of the folder dialog that Tamblin shows before a VST or VST3
    scan: an editable list of folders (500 x 300) with the buttons "Scan"
    (Return, result 1) and "Cancel" (Escape, result 0).  It is shown through
    the prompt service as the dialog "Select folders to scan...", and keeps
    its window in front while it runs (from the first message-loop turn of
    its modal run). */
class ScanFolderDialog : public juce::Component
{
public:
    static constexpr int scanResult = 1;
    static constexpr int cancelResult = 0;

    explicit ScanFolderDialog (const juce::FileSearchPath& path);

    /** The folders as edited. */
    juce::FileSearchPath getPath() const { return folderList.getPath(); }

    /** Dark, like the program's other windows, under the buttons too. */
    void paint (juce::Graphics& g) override;
    void resized() override;
    void parentHierarchyChanged() override;

private:
    void close (int result);

    juce::FileSearchPathListComponent folderList;
    juce::TextButton scanButton { TRANS ("Scan") }, cancelButton { TRANS ("Cancel") };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScanFolderDialog)
};
