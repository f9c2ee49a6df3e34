/*
 * Shows the levels of an audio cue, or the target levels of a fade cue, as a master strip and a
 * row of pair strips. refreshFromCue carries the cue's state to the screen: it finds the matrix,
 * subscribes to its changes and sets the strips. Fader moves are written by the strips themselves,
 * while this editor handles the fade cue's target and stop option. Choosing a target also copies
 * that cue's levels into the fade cue, replacing the ones set before.
 */
#include "ui/cues/AudioCueLevelsEditor.h"

#include "cues/audio/AudioCue.h"
#include "cues/audio/AudioFadeCue.h"
#include "cues/list/CueList.h"

AudioCueLevelsEditor::AudioCueLevelsEditor (Cue& c, DataModule& dm, bool fadeCue)
    : CueEditorContentBase (c, dm),
      isFadeCue (fadeCue),
      masterStrip (AudioCueLevelChannel::masterChannel, &dm, &c)
{
    targetPicker.addListener (this);
    addAndMakeVisible (targetPicker);
    targetPicker.setBounds (90, 2, 214, 24);

    targetLabel.setName ("labelTarget");
    targetLabel.setComponentID ("labelTarget");
    targetLabel.setText ("Cue to fade:", juce::dontSendNotification);
    targetLabel.setFont (juce::Font (15.0f).withTypefaceStyle ("Regular"));
    targetLabel.setJustificationType (juce::Justification::centredLeft);
    targetLabel.setEditable (false, false, false);
    addAndMakeVisible (targetLabel);
    targetLabel.setBounds (0, 2, 88, 24);

    stopAfterFadeButton.setName ("stopAfterFadeBtn");
    stopAfterFadeButton.setComponentID ("stopAfterFadeBtn");
    stopAfterFadeButton.setButtonText ("Stop cue after fade");
    stopAfterFadeButton.setTooltip ("After the fade is complete the cue will be stopped");
    stopAfterFadeButton.addListener (this);
    addAndMakeVisible (stopAfterFadeButton);
    stopAfterFadeButton.setBounds (320, 2, 168, 24);

    if (! isFadeCue)
    {
        targetPicker.setVisible (false);
        targetLabel.setVisible (false);
    }

    masterStrip.setComponentID ("GrandMaster");
    addAndMakeVisible (masterStrip);

    for (int k = 0; k < numChannelStrips; ++k)
    {
        // For k = 2 the strip gets index 4, the ID "ChMaster4" and the caption "5/6": indexes
        // count from 0, captions from 1.
        auto* strip = strips.add (new AudioCueLevelChannel (2 * k, &dm, &c));
        strip->setComponentID ("ChMaster" + juce::String (2 * k));
        strip->setChannelName (juce::String (2 * k + 1) + "/" + juce::String (2 * k + 2));
        addAndMakeVisible (strip);
    }

    setSize (600, 400);
    refreshFromCue();
}

AudioCueLevelsEditor::~AudioCueLevelsEditor()
{
    // The matrix belongs to the cue and can outlive this editor, so it must not keep a pointer to
    // it as a listener.
    followLevels (nullptr);
    targetPicker.removeListener (this);
    stopAfterFadeButton.removeListener (this);
}

void AudioCueLevelsEditor::followLevels (AudioCueLevelMatrix* levels)
{
    // Refreshes usually find the same matrix, and the subscription then stays as it is. Otherwise
    // the old matrix is released first, so at most one is followed; one already deleted reads as
    // null and needs no removal.
    if (followed.get() == levels)
        return;
    if (auto* old = followed.get())
        old->removeChangeListener (this);
    followed = levels;
    if (levels != nullptr)
        levels->addChangeListener (this);
}

void AudioCueLevelsEditor::setLevels (const AudioCueLevelMatrix& levels)
{
    masterStrip.setLevel (levels.getMasterLevel());
    // A pair strip shows the first channel of its pair: with channel 0 at 0.5 and channel 1 at 0.8
    // it stands at 0.5.
    for (int k = 0; k < strips.size(); ++k)
        strips[k]->setLevel (levels.getChannelLevel (2 * k)); // 0 beyond the matrix's channels
}

void AudioCueLevelsEditor::refreshFromCue()
{
    auto* c = getCue();
    if (auto* audioCue = dynamic_cast<AudioCue*> (c))
    {
        followLevels (&audioCue->getLevels());
        setLevels (audioCue->getLevels());
        stopAfterFadeButton.setVisible (false);
    }
    else if (auto* fadeCue = dynamic_cast<AudioFadeCue*> (c))
    {
        targetPicker.refill (*fadeCue, false, fadeCue->getTargetCue());
        stopAfterFadeButton.setToggleState (fadeCue->getFadeAndStop(), juce::dontSendNotification);
        followLevels (&fadeCue->getLevels());
        setLevels (fadeCue->getLevels());
    }
}

void AudioCueLevelsEditor::comboBoxChanged (juce::ComboBox* comboBox)
{
    auto* fadeCue = dynamic_cast<AudioFadeCue*> (getCue());
    // The flag was fixed at construction while the cue is looked up anew, so both are tested
    // before anything is written.
    if (comboBox != &targetPicker || ! isFadeCue || fadeCue == nullptr)
        return;

    // Without a chosen target the fade cue keeps its target, name and levels.
    const auto chosen = targetPicker.getChosenTarget();
    if (! chosen.has_value())
        return;

    fadeCue->setTargetCue (*chosen);
    fadeCue->updateDefaultName();

    // The fade starts from the target's levels: they are copied into the fade cue.
    auto* list = fadeCue->getCueList();
    if (auto* target = dynamic_cast<AudioCue*> (list != nullptr ? list->findCueById (*chosen) : nullptr))
    {
        // The levels travel through a temporary tree, so the fade cue keeps its own matrix object
        // and the subscription stays valid. It is a one-time copy: later fader moves on the target
        // do not reach the fade cue. If the id leads to no audio cue, this step is skipped and the
        // old levels remain.
        juce::ValueTree buffer ("buffer");
        target->getLevels().saveToTree (buffer);
        fadeCue->getLevels().loadFromTree (buffer);
    }

    // Sent once at the end, after target, name and levels have all been set.
    fadeCue->sendChangeMessage();
}

void AudioCueLevelsEditor::buttonClicked (juce::Button* button)
{
    if (button != &stopAfterFadeButton || ! isFadeCue)
        return;
    if (auto* fadeCue = dynamic_cast<AudioFadeCue*> (getCue()))
    {
        fadeCue->setFadeAndStop (stopAfterFadeButton.getToggleState());
        fadeCue->sendChangeMessage(); // other views of the cue follow
    }
}

void AudioCueLevelsEditor::resized()
{
    // A fade cue needs the top row, whose controls end at 26. At height 400 its strips are 366
    // high, against 392 for an audio cue.
    const int top = isFadeCue ? 30 : 4;
    const int stripHeight = getHeight() - 4 - top;
    masterStrip.setBounds (4, top, 52, stripHeight);
    // Strips are 52 wide but start 44 apart, so neighbours overlap by 8. The faders stay apart
    // because each is inset by 10: the first covers 95 to 127, the next starts at 139.
    for (int k = 0; k < strips.size(); ++k)
        strips[k]->setBounds (85 + 44 * k, top, 52, stripHeight);
}
