#pragma once

// The routing pages on the real engine: the hosted rig's data module on its
// fake two-in, two-out device, with scripted answers, the program's look,
// and helpers for synthetic mouse events and for reading the router.

#include "engine/AudioCore.h"
#include "engine/chains/ChainManager.h"
#include "engine/chains/ProcessorChain.h"
#include "engine/routing/Router.h"
#include "ui/UiTestSupport.h"
#include "ui/look/VelarionLook.h"
#include "ui/shell/ShellModelRig.h"
#include <gtest/gtest.h>

struct RoutingPageRig : ShellModelRig
{
    ProcessorChain* addChain (const juce::String& name)
    {
        return core->getChainManager().createChain (name, {}, false, {}, false);
    }

    bool isConnected (VrProcessorBase* src, int srcChannel, VrProcessorBase* dst, int dstChannel) const
    {
        return isConnected (idOf (src), srcChannel, idOf (dst), dstChannel);
    }

    bool isConnected (juce::uint32 src, int srcChannel, juce::uint32 dst, int dstChannel) const
    {
        return router->getConnectionBetween (src, srcChannel, dst, dstChannel) != nullptr;
    }

    /** A press at down followed by a drag (or release) at position, both in
        the component's coordinates. */
    static juce::MouseEvent dragEvent (juce::Component& component, juce::Point<float> down, juce::Point<float> position,
                                       juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier))
    {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        const auto now = juce::Time::getCurrentTime();
        return { source, position, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, down, now, 1,
                 down != position };
    }

    UiTestSupport::ScopedDefaultLook<VelarionLook> look;
};
