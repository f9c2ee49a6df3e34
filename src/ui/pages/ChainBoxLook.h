#pragma once

#include <juce_graphics/juce_graphics.h>

/** The measures and colours that a chain's input box and its plug-in boxes
    share on the chains page. */
namespace ChainBoxLook
{
constexpr int buttonSize = 24;
constexpr int meterTop = 54;
inline const juce::Colour emptyBackground { 0xff363636 };
inline const juce::Colour selectedBackground { 0xff565656 };
} // namespace ChainBoxLook
