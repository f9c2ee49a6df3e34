/*
 * Runs the row of buttons under a cue tree: it turns clicks into calls on the tree, the bound list
 * or the list manager, and shows the armed and show mode states. The bar stores no list of its own
 * but asks the tree at every click and refresh, so it follows a rebinding once
 * changeListenerCallback is called. It listens to the manager alone; changes of mode have to be
 * announced to it by the owning view. The settings panel lives in a call-out box that can outlast
 * the bar, so both are tracked by pointers that turn null on deletion.
 */
#include "ui/cues/CueListStatusBar.h"
#include "cues/list/CueList.h"
#include "cues/list/CueListManager.h"
#include "ui/cues/CueListPropertiesWindow.h"
#include "ui/cues/CueListUi.h"
#include "look/EmbeddedImages.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"

namespace
{
void nameIt (juce::Component& component, const juce::String& name)
{
    component.setName (name);
    component.setComponentID (name);
}

/** Background off and on, text off and on. */
void colourIt (juce::TextButton& button, juce::uint32 backgroundOff, juce::uint32 backgroundOn, juce::uint32 textOff,
               juce::uint32 textOn)
{
    button.setColour (juce::TextButton::buttonColourId, juce::Colour (backgroundOff));
    button.setColour (juce::TextButton::buttonOnColourId, juce::Colour (backgroundOn));
    button.setColour (juce::TextButton::textColourOffId, juce::Colour (textOff));
    button.setColour (juce::TextButton::textColourOnId, juce::Colour (textOn));
}
} // namespace

CueListStatusBar::CueListStatusBar (CueListUi& cueTree, CueListManager& lists, DataModule& module)
    : tree (cueTree), cueListManager (lists), dataModule (module)
{
    nameIt (goButton, "goButton");
    goButton.setButtonText ("Go Next");
    colourIt (goButton, 0xff6cd048, 0xff6cd048, 0xff050505, 0xff0c0c0c);

    nameIt (stopAllButton, "stopAllButton");
    stopAllButton.setButtonText ("Stop All");
    colourIt (stopAllButton, 0xffeb3266, 0xffeb3266, 0xff050505, 0xff0c0c0c);
    // The last argument turns off the tooltip generated from the command, and the line below sets
    // a fixed one.
    stopAllButton.setCommandToTrigger (&CommandManager::get(), CommandIDs::stopAllAudioCues, false);
    stopAllButton.setTooltip ("Stops all audio cues");

    nameIt (showModeButton, "showModeButton");
    showModeButton.setButtonText (editModeText);
    // The two backgrounds differ so that the toggle state set in changeListenerCallback is
    // visible.
    colourIt (showModeButton, 0xfffde5a9, 0xffff445a, 0xff0f0f0f, 0xff080808);

    nameIt (armButton, "armButton");
    armButton.setButtonText ("Armed");
    colourIt (armButton, 0xffda8c8c, 0xffff445a, 0xff080808, 0xff0f0f0f);

    nameIt (settingsButton, "settingsButton");
    {
        // setImages copies the drawable, so the icon may be destroyed at the end of this block.
        auto icon = EmbeddedImages::CueListSettingsIcon.createDrawable();
        settingsButton.setImages (icon.get(), nullptr, nullptr);
    }

    for (juce::Button* button : { (juce::Button*) &goButton, (juce::Button*) &stopAllButton,
                                  (juce::Button*) &showModeButton, (juce::Button*) &armButton,
                                  (juce::Button*) &settingsButton })
    {
        button->addListener (this);
        addAndMakeVisible (button);
    }

    cueListManager.addChangeListener (this);
}

CueListStatusBar::~CueListStatusBar()
{
    cueListManager.removeChangeListener (this);
    // The box goes asynchronously, perhaps after the model (the whole view
    // goes at shut-down): its panel stops listening to the model first.
    if (auto* panel = settingsPanel.getComponent())
        panel->stopFollowingModel();
    closeSettings();
}

void CueListStatusBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff505050));
}

// Go and Stop All keep to the left edge, the other three to the right. At a width of 600 show mode
// starts at x = 406, the arm button at 492 and settings at 568; a narrow bar makes the two groups
// overlap.
void CueListStatusBar::resized()
{
    const int w = getWidth(), h = getHeight();
    goButton.setBounds (2, 0, 166, h);
    stopAllButton.setBounds (174, 0, 72, h);
    showModeButton.setBounds (w - 194, 0, 84, h);
    armButton.setBounds (w - 108, 0, 74, h);
    settingsButton.setBounds (w - 32, 0, 32, h);
}

void CueListStatusBar::changeListenerCallback (juce::ChangeBroadcaster*)
{
    auto* list = tree.getCueList();
    // The null test matters: with no list bound and none armed, the comparison alone would be null
    // == null and light the button.
    armButton.setToggleState (list != nullptr && cueListManager.getArmedList() == list, juce::dontSendNotification);

    // The mode is read from the tree, not the list, so a caller has to switch the tree before it
    // calls this.
    const bool showMode = tree.isShowMode();
    showModeButton.setToggleState (showMode, juce::dontSendNotification);
    showModeButton.setButtonText (showMode ? showModeText : editModeText);
}

// Without a bound list every click is ignored here, though "Stop All" still works because its
// command does not pass through this method.
void CueListStatusBar::buttonClicked (juce::Button* button)
{
    // "Stop All" runs its command; the click also arrives here.
    auto* list = tree.getCueList();
    if (list == nullptr)
        return;

    if (button == &goButton)
    {
        tree.goNext();
    }
    else if (button == &armButton)
    {
        // The second argument is false when this list is already armed, so a second click disarms
        // it; when another list or none is armed, it is true.
        cueListManager.setArmedList (list, cueListManager.getArmedList() != list);
    }
    else if (button == &showModeButton)
    {
        // Every view of the list follows the list's change message.
        list->setShowMode (! list->isShowMode());
        list->sendChangeMessage();
    }
    else if (button == &settingsButton)
    {
        openSettings();
    }
}

void CueListStatusBar::openSettings()
{
    // Closing first keeps a second click on the icon from leaving two boxes open for this bar.
    closeSettings();
    if (auto* list = tree.getCueList())
    {
        auto panel = std::make_unique<CueListPropertiesWindow> (list, dataModule);
        // The pointer is taken before std::move below empties the unique_ptr, and the box owns the
        // panel from then on.
        settingsPanel = panel.get();
        settingsCallOut = &juce::CallOutBox::launchAsynchronously (std::move (panel), settingsButton.getScreenBounds(),
                                                                   nullptr);
    }
}

// Harmless when nothing is open: a box the user has already closed reads as null. Both pointers
// are cleared at once although the box itself goes later, so the destructor has to reach the panel
// before it calls this.
void CueListStatusBar::closeSettings()
{
    if (auto* box = settingsCallOut.getComponent())
        box->dismiss();
    settingsCallOut = nullptr;
    settingsPanel = nullptr;
}
