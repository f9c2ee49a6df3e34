/*
 * Edits which plug-in snapshot a cue recalls, whether chunks are loaded, and the fade time.
 * refreshFromCue fills the controls from the cue; the handlers write single choices back. The
 * snapshot list depends on the chosen plug-in, so the plug-in box is always set before
 * fillSnapshotCombo runs. The page also listens to the snapshot list of one plug-in at a time, and
 * listenTo alone moves that registration.
 */
#include "ui/cues/PluginSnapshotCueContent.h"

#include "cues/actions/PluginSnapshotCue.h"
#include "engine/hosting/PluginContainer.h"
#include "library/DataModule.h"
#include "library/plugins/PluginManager.h"
#include "engine/hosting/PluginSnapshot.h"
#include "engine/hosting/PluginSnapshotList.h"
#include "ui/cues/CueEditorControls.h"

PluginSnapshotCueContent::PluginSnapshotCueContent (Cue& c, DataModule& dm)
    : CueEditorContentBase (c, dm)
{
    CueEditorControls::setUpPicker (pluginCombo, "comboPlugin", "Select Plugin To Recall");
    addAndMakeVisible (pluginCombo);
    CueEditorControls::setUpCaption (chunkLabel, "chunkLabel", "Recall options:");
    addAndMakeVisible (chunkLabel);

    chunkToggle.setName ("chunkModeNoChunk");
    chunkToggle.setComponentID ("chunkModeNoChunk");
    chunkToggle.setButtonText ("Don't Load Chunks");
    chunkToggle.setTooltip ("\"Chunks\" Are plugin data that can not be faded. With this button you can choose to "
                            "not recall this data");
    chunkToggle.setRadioGroupId (1);
    addAndMakeVisible (chunkToggle);

    CueEditorControls::setUpField (fadeTimeField, "editFadeTime");
    addAndMakeVisible (fadeTimeField);
    CueEditorControls::setUpCaption (fadeTimeLabel, "labelFadeTime", "Fade Time:");
    addAndMakeVisible (fadeTimeLabel);
    CueEditorControls::setUpPicker (snapshotCombo, "comboSnapshot", "Select Snapshot To Recall");
    addAndMakeVisible (snapshotCombo);
    CueEditorControls::setUpCaption (pluginLabel, "labelFadeTime", "Plugin:");
    addAndMakeVisible (pluginLabel);
    CueEditorControls::setUpCaption (snapshotLabel, "labelFadeTime", "Snapshot");
    addAndMakeVisible (snapshotLabel);

    pluginCombo.addListener (this);
    snapshotCombo.addListener (this);
    chunkToggle.addListener (this);
    fadeTimeField.addListener (this);

    setSize (600, 400);
    // Runs last, when the controls are set up, and also makes the first registration with a
    // snapshot list.
    refreshFromCue();
}

PluginSnapshotCueContent::~PluginSnapshotCueContent()
{
    // The plug-in can outlive this page, and its snapshot list must not keep a pointer to a
    // deleted listener.
    listenTo (nullptr);
}

PluginSnapshotCue* PluginSnapshotCueContent::getSnapshotCue() const
{
    return dynamic_cast<PluginSnapshotCue*> (getCue());
}

// Leaves the old list before joining the new one, so the page is never registered with two. Null
// only detaches. If the old plug-in no longer exists, there is nothing to leave.
void PluginSnapshotCueContent::listenTo (PluginContainer* plugin)
{
    if (auto* old = listenedPlugin.get())
        old->getSnapshotList().removeChangeListener (this);

    listenedPlugin = plugin;

    if (plugin != nullptr)
        plugin->getSnapshotList().addChangeListener (this);
}

void PluginSnapshotCueContent::refreshFromCue()
{
    auto* cue = getSnapshotCue();
    if (cue == nullptr)
        return;

    // Detached while the boxes are rebuilt; the last line attaches the page again to whichever
    // plug-in is selected by then.
    listenTo (nullptr);
    fadeTimeField.setText (formatCueTime (cue->getDuration()), false);

    pluginCombo.clear (juce::dontSendNotification);
    for (auto* plugin : getDataModule().getPluginManager().getLoadedPlugins())
    {
        if (plugin == nullptr)
            continue;
        const auto id = plugin->getProcessorId();
        const auto name = plugin->getName();
        // Id 0 means "nothing selected" to a combo box, so such a plug-in could not be picked.
        if (id != 0 && name.isNotEmpty())
            pluginCombo.addItem (name, id);
    }
    if (cue->getPluginId() != 0)
        pluginCombo.setSelectedId (cue->getPluginId(), juce::dontSendNotification);

    // Needs the plug-in selection made just above, because it asks getSelectedPlugin whose
    // snapshots to list.
    fillSnapshotCombo();
    // The button says "Don't Load Chunks", so it shows the opposite of the cue's flag: loadChunks
    // true leaves it off.
    chunkToggle.setToggleState (! cue->loadChunks, juce::dontSendNotification);
    listenTo (getSelectedPlugin());
}

// Searches the loaded plug-ins at each call instead of keeping a pointer, so a plug-in unloaded
// since the box was filled gives null.
PluginContainer* PluginSnapshotCueContent::getSelectedPlugin() const
{
    const auto id = pluginCombo.getSelectedId();
    if (id == 0)
        return nullptr;

    for (auto* plugin : getDataModule().getPluginManager().getLoadedPlugins())
        if (plugin != nullptr && plugin->getProcessorId() == id)
            return plugin;

    return nullptr;
}

void PluginSnapshotCueContent::fillSnapshotCombo()
{
    // Cleared before the checks, so that without a cue or plug-in the box is empty and does not go
    // on offering the previous plug-in's snapshots.
    snapshotCombo.clear (juce::dontSendNotification);

    auto* cue = getSnapshotCue();
    auto* plugin = getSelectedPlugin();
    if (cue == nullptr || plugin == nullptr)
        return;

    auto& snapshots = plugin->getSnapshotList();
    // Snapshots with id 0 or without a name are skipped, for the same reason as plug-ins. The
    // unsigned id is cast to int for the box, and comboBoxChanged casts it back.
    for (int i = 0; i < snapshots.getNumSnapshots(); ++i)
        if (auto* snapshot = snapshots.getSnapshot (i); snapshot != nullptr && snapshot->uId != 0
                                                         && snapshot->name.isNotEmpty())
            snapshotCombo.addItem (snapshot->name, (int) snapshot->uId);

    if (cue->getSnapshotId() != 0)
        snapshotCombo.setSelectedId ((int) cue->getSnapshotId(), juce::dontSendNotification);
}

void PluginSnapshotCueContent::comboBoxChanged (juce::ComboBox* combo)
{
    auto* cue = getSnapshotCue();
    if (cue == nullptr)
        return;

    if (combo == &pluginCombo)
    {
        cue->setTargetProcessor (getSelectedPlugin(), true);
        // Follows the change of target, because it lists the new plug-in's snapshots and selects
        // the id the cue holds by then.
        fillSnapshotCombo();
    }
    else if (combo == &snapshotCombo)
    {
        auto* plugin = getSelectedPlugin();
        const auto id = snapshotCombo.getSelectedId();
        if (plugin == nullptr || id == 0)
            return;

        // The snapshot may have been removed since the box was filled; it is then not found and
        // the cue keeps its present one.
        if (auto* snapshot = plugin->getSnapshotList().findSnapshotById ((juce::uint32) id))
            cue->setSnapshot (snapshot, true);
    }
}

void PluginSnapshotCueContent::buttonClicked (juce::Button* button)
{
    auto* cue = getSnapshotCue();
    if (button != &chunkToggle || cue == nullptr)
        return;

    // The cue's flag is flipped and the button follows it, not the reverse. With loadChunks true,
    // a click makes it false and the button shows on; the next click makes it true and the button
    // shows off.
    cue->loadChunks = ! cue->loadChunks;
    // Alone in its radio group the toggle never turns itself off: it shows
    // the cue's state at once.
    chunkToggle.setToggleState (! cue->loadChunks, juce::dontSendNotification);
    cue->sendChangeMessage();
}

void PluginSnapshotCueContent::textEditorReturnKeyPressed (juce::TextEditor& editor)
{
    if (&editor != &fadeTimeField)
        return;

    // The field shows formatted time, while the cue takes its duration in milliseconds.
    if (auto* cue = getSnapshotCue())
        cue->setDuration (TimecodeEditor::readMilliseconds (fadeTimeField));
}

void PluginSnapshotCueContent::resized()
{
    // Two columns: the plug-in and snapshot boxes on the left up to x = 240, the recall options
    // and fade time on the right from 247. Each caption sits directly above its control.
    pluginCombo.setBounds (2, 25, 238, 24);
    chunkLabel.setBounds (248, 2, 150, 22);
    chunkToggle.setBounds (248, 26, 150, 24);
    fadeTimeField.setBounds (255, 74, 115, 24);
    fadeTimeLabel.setBounds (247, 50, 150, 24);
    snapshotCombo.setBounds (2, 74, 238, 24);
    pluginLabel.setBounds (0, 0, 150, 24);
    snapshotLabel.setBounds (0, 49, 150, 24);
}
