/*
 * Maps control movements to parameter values and stores the settings that shape the mapping.
 * mapInput is the stateless core; applyTransform puts toggle or relative behaviour on top of it,
 * and only the relative path changes lastValue. Toggle and relative are asked through isToggleOn
 * and isRelativeOn, which also look at the linked options, so a flag set on either side counts.
 */
#include "engine/processors/ControllerTransformOptions.h"
#include "engine/ids/ControllableIds.h"
#include <cmath>

ControllerTransformOptions::~ControllerTransformOptions()
{
    // Makes weak links held by other options read as null from here on, so isToggleOn and
    // isRelativeOn there fall back to their own flags.
    masterReference.clear();
}

float ControllerTransformOptions::mapInput (float input) const
{
    float x = reverse ? 1.0f - input : input;
    const float unclamped = x;

    // Written so that a NaN ends up at the bottom of the input range.
    x = minInpValue < x ? x : minInpValue;
    x = x < maxInpValue ? x : maxInpValue;

    const float inputSpan = maxInpValue - minInpValue;
    // The zero-width case avoids dividing by zero and needs the unclamped value, because clamping
    // has already moved every input onto the threshold. With both limits at 0.5, an input of 0.6
    // gives position 1 and 0.4 gives 0.
    const float position = inputSpan != 0.0f ? (x - minInpValue) / inputSpan
                                             : (unclamped >= minInpValue ? 1.0f : 0.0f);

    float y = (maxOpValue - minOpValue) * position + minOpValue;

    if (expCurve)
        y = y * y;

    return y;
}

float ControllerTransformOptions::applyTransform (float input, float current)
{
    const float y = mapInput (input);

    if (isToggleOn())
        return toggleState (current != 0.0f, y) ? 1.0f : 0.0f;

    if (isRelativeOn())
    {
        // With lastValue 0.4, a mapped value of 0.5 moves a current value of 0.7 to 0.8.
        const float result = current + (y - lastValue);
        lastValue = y;
        return result;
    }

    return y;
}

bool ControllerTransformOptions::toggleState (bool state, float value) const
{
    if (isToggleOn())
        return value == maxOpValue ? ! state : state;

    return value > minInpValue;
}

bool ControllerTransformOptions::isToggleOn() const
{
    if (toggle)
        return true;

    auto* linked = link.get();
    // Reads the linked flag itself rather than calling isToggleOn there, so two options linked to
    // each other cannot recurse.
    return linked != nullptr && linked->toggle;
}

bool ControllerTransformOptions::isRelativeOn() const
{
    if (relative)
        return true;

    auto* linked = link.get();
    return linked != nullptr && linked->relative;
}

void ControllerTransformOptions::setLink (ControllerTransformOptions* other)
{
    link = other != this ? other : nullptr;
}

void ControllerTransformOptions::saveToTree (juce::ValueTree& tree) const
{
    using namespace ControllableIds;
    tree.setProperty (Reverse, reverse, nullptr);
    tree.setProperty (Toggle, toggle, nullptr);
    tree.setProperty (Relative, relative, nullptr);
    // Qualified because the member of the same name hides the identifier.
    tree.setProperty (ControllableIds::expCurve, expCurve, nullptr);
    tree.setProperty (MaxOpValue, (double) maxOpValue, nullptr);
    tree.setProperty (MinOpValue, (double) minOpValue, nullptr);
    tree.setProperty (MaxInpValue, (double) maxInpValue, nullptr);
    tree.setProperty (MinInpValue, (double) minInpValue, nullptr);
    tree.setProperty (ControllableIds::selectMode, selectMode, nullptr);
}

namespace
{
void readFlag (const juce::ValueTree& tree, const juce::Identifier& name, bool& flag)
{
    if (tree.hasProperty (name))
        flag = (bool) tree[name];
}

void readRangeValue (const juce::ValueTree& tree, const juce::Identifier& name, float& value)
{
    if (! tree.hasProperty (name))
        return;

    const double stored = (double) tree[name];
    const float narrowed = (float) stored;
    // Both checks are needed: 1e300 is finite as a double but becomes infinite as a float.
    if (std::isfinite (stored) && std::isfinite (narrowed))
        value = narrowed;
}
} // namespace

void ControllerTransformOptions::loadFromTree (const juce::ValueTree& tree)
{
    if (! tree.isValid())
        return;

    using namespace ControllableIds;
    readFlag (tree, Reverse, reverse);
    readFlag (tree, Toggle, toggle);
    readFlag (tree, Relative, relative);
    readFlag (tree, ControllableIds::expCurve, expCurve);
    readRangeValue (tree, MaxOpValue, maxOpValue);
    readRangeValue (tree, MinOpValue, minOpValue);
    readRangeValue (tree, MaxInpValue, maxInpValue);
    readRangeValue (tree, MinInpValue, minInpValue);
    selectMode = (bool) tree.getProperty (ControllableIds::selectMode, false);
}
