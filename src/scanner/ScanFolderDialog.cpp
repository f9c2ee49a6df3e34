#include "scanner/ScanFolderDialog.h"

ScanFolderDialog::ScanFolderDialog (const juce::FileSearchPath& path)
{
    folderList.setComponentID ("searchPathList");
    folderList.setPath (path);
    addAndMakeVisible (folderList);

    scanButton.addShortcut (juce::KeyPress (juce::KeyPress::returnKey));
    cancelButton.addShortcut (juce::KeyPress (juce::KeyPress::escapeKey));
    scanButton.onClick = [this] { close (scanResult); };
    cancelButton.onClick = [this] { close (cancelResult); };
    addAndMakeVisible (scanButton);
    addAndMakeVisible (cancelButton);

    setSize (500, 340);
}

void ScanFolderDialog::resized()
{
    auto area = getLocalBounds();
    folderList.setBounds (area.removeFromTop (300));
    auto buttons = area.reduced (0, 8).withSizeKeepingCentre (2 * 90 + 10, 24);
    scanButton.setBounds (buttons.removeFromLeft (90));
    cancelButton.setBounds (buttons.removeFromRight (90));
}

void ScanFolderDialog::parentHierarchyChanged()
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
    {
        window->setAlwaysOnTop (true);
        window->toFront (true);
    }
}

void ScanFolderDialog::close (int result)
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}
