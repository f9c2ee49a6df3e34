/*
 * Ramps two gains of one processor from wherever they stand when the cue starts to the stored
 * values. The start works out one step per gain; perform then reads each gain back from the
 * processor, adds its step and reports the result, until the elapsed time reaches the fade time.
 * The closing step sets both stored gains and applies the mute.
 */
#include "cues/actions/GainChangeCue.h"
#include "cues/actions/CueFade.h"
#include "cues/list/CueIds.h"
#include "cues/list/CueListHost.h"
#include "engine/processors/ProcessorParameterId.h"
#include "engine/processors/VrProcessorBase.h"

namespace
{
const juce::Identifier inputGainKey ("inputGain"), outputGainKey ("outputGain");
}

GainChangeCue::GainChangeCue() : PluginCueAction (typeId)
{
    updateDefaultName();
}

Cue* GainChangeCue::createCopy() const
{
    return createCopyAs<GainChangeCue>();
}

void GainChangeCue::saveToTree (juce::ValueTree& tree) const
{
    PluginCueAction::saveToTree (tree);
    tree.setProperty (inputGainKey, (double) inputGain.load(), nullptr);
    tree.setProperty (outputGainKey, (double) outputGain.load(), nullptr);
    tree.setProperty (CueIds::audioMute, audioMute, nullptr);
}

void GainChangeCue::loadFromTree (const juce::ValueTree& tree, bool asNewCue)
{
    PluginCueAction::loadFromTree (tree, asNewCue);
    // A tree without gains loads as unity, whereas a newly constructed cue holds 0.0.
    inputGain = (float) (double) tree.getProperty (inputGainKey, 1.0);
    outputGain = (float) (double) tree.getProperty (outputGainKey, 1.0);
    audioMute = (bool) tree.getProperty (CueIds::audioMute, false);
}

void GainChangeCue::updateDefaultName()
{
    setDefaultName ("Change Plugin Gain");
}

void GainChangeCue::onStart (DataModule& dataModule)
{
    PluginCueAction::onStart (dataModule);
    // Cleared first, so a start without a target keeps no steps from an earlier firing.
    inputStep = outputStep = 0.0;

    if (auto* target = getTargetProcessor())
    {
        // From 1.0 to 0.5 over 20 ms the step is -0.5 / 4 = -0.125 per tick.
        inputStep = CueFade::getStep (target->getInputGain(), inputGain.load(), getFadeTime());
        outputStep = CueFade::getStep (target->getOutputGain(), outputGain.load(), getFadeTime());
    }
}

bool GainChangeCue::perform (CueListHost& host, DataModule&)
{
    setChanged();
    const LockedTarget locked (*this, host);
    auto* target = locked.get();

    if (target == nullptr)
        return locked.finishedWithoutTarget();

    const auto report = [target] (float in, float out)
    {
        target->setInputGain (in, true);
        target->parameterValueChanged (ProcessorParameterId::inputGain, nullptr, in * 0.25f);
        target->setOutputGain (out, true);
        target->parameterValueChanged (ProcessorParameterId::outputGain, nullptr, out * 0.25f);
    };

    if (getActionElapsed() < getFadeTime())
    {
        const bool last = advanceFade();
        // The ramp continues from the gain the processor has now, so a change made elsewhere
        // meanwhile shifts the rest of it; the last step still lands on the stored value.
        report ((float) CueFade::applyStep (target->getInputGain(), inputStep, inputGain.load(), last),
                (float) CueFade::applyStep (target->getOutputGain(), outputStep, outputGain.load(), last));
        return false;
    }

    report (inputGain.load(), outputGain.load());
    target->setAudioMuted (audioMute, true);
    return true;
}
