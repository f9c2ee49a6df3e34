/*
 * Lays out a tabbed window with a closing button floating over its lower right corner. The
 * constructor adds the children and picks the look before it sets a size, so the first layout
 * finds everything in place. Clicking the button ends the modal state of the dialog around it.
 */
#include "ui/options/OptionsDialog.h"
#include "ui/look/SpecialLooks.h"
#include "ui/shell/AppGlobals.h"

namespace
{
constexpr int okWidth = 150;
constexpr int okHeight = 24;
constexpr int okRightInset = 157;  // from the right edge to the button's left
constexpr int okBottomInset = 33;  // from the bottom edge to the button's top
} // namespace

OptionsDialog::OptionsDialog()
{
    addAndMakeVisible (tabs);
    tabs.setTabBarDepth (defaultTabBarDepth);

    okButton.setName ("okButton");
    okButton.setComponentID ("okButton");
    addAndMakeVisible (okButton);
    okButton.addListener (this);

    if (specialLooks != nullptr)
        setLookAndFeel (specialLooks);

    setSize (600, 400);
}

OptionsDialog::~OptionsDialog()
{
    okButton.removeListener (this);
    setLookAndFeel (nullptr);
}

void OptionsDialog::addPage (const juce::String& title, juce::Component* page)
{
    tabs.addTab (title, juce::Colour (tabColour), page, true);
}

void OptionsDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (backgroundColour));
}

void OptionsDialog::resized()
{
    tabs.setBounds (getLocalBounds());
    // At 600 x 400 the button lands at 443, 367, which leaves 7 pixels to its right and 9 below.
    okButton.setBounds (getWidth() - okRightInset, getHeight() - okBottomInset, okWidth, okHeight);
    okButton.toFront (false);
}

void OptionsDialog::buttonClicked (juce::Button* button)
{
    if (button != &okButton)
        return;

    // Outside a dialog window no parent is found and the click does nothing.
    if (auto* dialog = findParentComponentOfClass<juce::DialogWindow>())
        dialog->exitModalState (1);
}
