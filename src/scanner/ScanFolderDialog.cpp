#include "scanner/ScanFolderDialog.h"
#include "look/ColourPalette.h"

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

void ScanFolderDialog::paint (juce::Graphics& g) { g.fillAll (colourDarkGrey); }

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
    // Linux makes a window always-on-top by building its native window
    // again.  Done here, while the dialog window has no size yet, the new
    // one stays at the smallest window size (128 x 128) with the buttons
    // off it; so it is done once the dialog runs, at its size.
    juce::Component::SafePointer<juce::DialogWindow> window (findParentComponentOfClass<juce::DialogWindow>());
    if (window != nullptr)
        juce::MessageManager::callAsync ([window] {
            if (window != nullptr)
            {
                window->setAlwaysOnTop (true);
                window->toFront (true);
            }
        });
}

void ScanFolderDialog::close (int result)
{
    if (auto* window = findParentComponentOfClass<juce::DialogWindow>())
        window->exitModalState (result);
}
