/*
 * Edits two program settings through two independent groups of radio buttons: what a recall does
 * with plug-ins that have no data, and how a new plug-in is filtered in existing snapshots. The
 * constructor selects the buttons from the settings and only then starts listening, so showing the
 * page stores nothing. After that, buttonClicked writes the value of the button that was turned
 * on. The page itself doesn't save the settings file.
 */
#include "ui/options/GlobalSnapshotsOptions.h"
#include "base/ProgramSettings.h"
#include "engine/ids/SettingsKeys.h"
#include "ui/options/OptionsControls.h"

using namespace OptionsControls;

GlobalSnapshotsOptions::GlobalSnapshotsOptions()
{

    addCaption (*this, titleLabel, "new label", TRANS ("Global Snapshots:"));
    addCaption (*this, bypassQuestion, "new label",
                TRANS ("When recalling a snapshot, plugins that have not been updated in the snapshot should:"), 14.0f);
    // Radio buttons exclude each other only within one group id, so the two questions need
    // different ids to keep their answers apart.
    addRadio (*this, leaveAsIs, "isoButton", TRANS ("Be left as is"),
              TRANS ("When recalling a snapshot, and there is no data for the plugin, don't touch it."), bypassGroup);
    addRadio (*this, bypass, "bypassButton", TRANS ("Be bypassed"),
              TRANS ("When recalling a snapshot, and there is no data for the plugin, bypass it"), bypassGroup);
    addCaption (*this, filterQuestion, "new label",
                TRANS ("When adding a new plugin, how should the plugin be filtered in existing snapshots?"), 14.0f);
    addRadio (*this, filterUnFiltered, "filterUnFiltered", TRANS ("Unfiltered"),
              TRANS ("New plugins will not be filtered in any snapshot"), filterGroup);
    addRadio (*this, filterFiltered, "filterFiltered", TRANS ("Filtered"),
              TRANS ("New plugins will be filtered in all existing snapshots"), filterGroup);
    addRadio (*this, filterChain, "filterChain", TRANS ("Same as parent chain"),
              TRANS ("New plugins will have the same filter as parent chain. Plugins outside chains will have no "
                     "filter"),
              filterGroup);

    auto& settings = ProgramSettings::get();
    // Stored as a yes or no, so one of the two buttons is on whatever the setting holds.
    const bool bypassing = settings.getBoolValue (SettingsKeys::gsDoBypassWhenNoData,
                                                  SettingsKeys::Defaults::gsDoBypassWhenNoData);
    (bypassing ? bypass : leaveAsIs).setToggleState (true, juce::dontSendNotification);

    // Any other stored text leaves all three off.
    const auto filterState = settings.getValue (SettingsKeys::defaultGsFilterState,
                                                SettingsKeys::Defaults::defaultGsFilterState);
    filterUnFiltered.setToggleState (filterState == SettingsKeys::gsFilterUnFiltered, juce::dontSendNotification);
    filterFiltered.setToggleState (filterState == SettingsKeys::gsFilterFiltered, juce::dontSendNotification);
    filterChain.setToggleState (filterState == SettingsKeys::gsFilterChain, juce::dontSendNotification);

    for (auto* radio : getRadios())
        radio->addListener (this);

    // resized measures the question texts, so the captions must have been added before this call
    // triggers it.
    setSize (600, 400);
}

void GlobalSnapshotsOptions::resized()
{
    // The questions wrap onto a second line where the page is too narrow
    // for them (it is narrower than the dialog: the tabs take the left);
    // each row of answers follows its question.
    const int width = getWidth() - 6;
    titleLabel.setBounds (0, 0, 150, 24);

    // Everything below hangs on this height. If it is 24, the question ends at 46, its answers
    // start at 44 and end at 68, and the next question starts at 71. A height of 40 moves all of
    // these down by 16.
    bypassQuestion.setBounds (0, 22, width, captionHeightFor (bypassQuestion, width, 24));
    // The answers start 2 pixels above the bottom of the question's box, which draws the two
    // closer together.
    const int bypassRow = bypassQuestion.getBottom() - 2;
    leaveAsIs.setBounds (3, bypassRow, 112, 24);
    bypass.setBounds (120, bypassRow, 128, 24);

    filterQuestion.setBounds (1, leaveAsIs.getBottom() + 3, width, captionHeightFor (filterQuestion, width, 24));
    const int filterRow = filterQuestion.getBottom() - 2;
    filterUnFiltered.setBounds (3, filterRow, 100, 24);
    filterFiltered.setBounds (97, filterRow, 100, 24);
    filterChain.setBounds (177, filterRow, 179, 24);
}

GlobalSnapshotsOptions::~GlobalSnapshotsOptions()
{
    for (auto* radio : getRadios())
        radio->removeListener (this);
}

// The constructor and destructor both use this list, so listeners are added and removed for the
// same buttons. A new radio needs an entry here and a branch in buttonClicked.
juce::Array<juce::Button*> GlobalSnapshotsOptions::getRadios()
{
    return { &leaveAsIs, &bypass, &filterUnFiltered, &filterFiltered, &filterChain };
}

void GlobalSnapshotsOptions::buttonClicked (juce::Button* button)
{
    // Turning one radio on turns the others of its group off, each with a
    // click of its own: only the one now on stores its value.
    if (! button->getToggleState())
        return;

    auto& settings = ProgramSettings::get();
    // One comparison serves both answers: bypass stores true and leaveAsIs stores false. The
    // filter answers each store their own constant, the same ones that the constructor compares
    // with.
    if (button == &leaveAsIs || button == &bypass)
        settings.setValue (SettingsKeys::gsDoBypassWhenNoData, button == &bypass);
    else if (button == &filterUnFiltered)
        settings.setValue (SettingsKeys::defaultGsFilterState, SettingsKeys::gsFilterUnFiltered);
    else if (button == &filterFiltered)
        settings.setValue (SettingsKeys::defaultGsFilterState, SettingsKeys::gsFilterFiltered);
    else if (button == &filterChain)
        settings.setValue (SettingsKeys::defaultGsFilterState, SettingsKeys::gsFilterChain);
}
