#pragma once

#include "ui/cues/CueEditorContentBase.h"
#include "ui/cues/TimecodeEditor.h"

class PluginContainer;
class PluginSnapshotCue;

/** The "Plugin Snapshot Settings" page of a plug-in snapshot cue: the
    plug-in (every loaded plug-in, those inside chains too), its snapshot
    (in the order of its snapshot list, which is sorted by name), "Don't
    Load Chunks" and the fade time.

    The pickers store ids: the plug-in's processor id and the snapshot's
    uId; an id that names nothing (a deleted plug-in or snapshot) leaves the
    picker with nothing selected while the cue keeps the id.  Besides its
    cue the page listens to the snapshot list of the plug-in it shows, so a
    snapshot added, renamed or deleted elsewhere shows at once; it holds
    that plug-in weakly, so a plug-in removed while the page is open is
    simply forgotten.  Message thread only. */
class PluginSnapshotCueContent : public CueEditorContentBase,
                                 public juce::ComboBox::Listener,
                                 public juce::Button::Listener
{
public:
    PluginSnapshotCueContent (Cue& cue, DataModule& dataModule);
    ~PluginSnapshotCueContent() override;

    void refreshFromCue() override;
    void comboBoxChanged (juce::ComboBox* combo) override;
    void buttonClicked (juce::Button* button) override;
    void textEditorReturnKeyPressed (juce::TextEditor& editor) override;
    void resized() override;

    /** The loaded plug-in chosen in the plug-in picker, or null. */
    PluginContainer* getSelectedPlugin() const;

    /** Fills the snapshot picker with the snapshots of the chosen plug-in
        and selects the cue's snapshot; empty without either. */
    void fillSnapshotCombo();

    juce::ComboBox& getPluginCombo() noexcept { return pluginCombo; }
    juce::ComboBox& getSnapshotCombo() noexcept { return snapshotCombo; }
    juce::ToggleButton& getChunkToggle() noexcept { return chunkToggle; }
    TimecodeEditor& getFadeTimeField() noexcept { return fadeTimeField; }

private:
    PluginSnapshotCue* getSnapshotCue() const;
    void listenTo (PluginContainer* plugin);

    juce::ComboBox pluginCombo;
    juce::Label chunkLabel;
    juce::ToggleButton chunkToggle;
    TimecodeEditor fadeTimeField { "editFadeTime" };
    juce::Label fadeTimeLabel;
    juce::ComboBox snapshotCombo;
    juce::Label pluginLabel, snapshotLabel;

    juce::WeakReference<PluginContainer> listenedPlugin;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginSnapshotCueContent)
};
