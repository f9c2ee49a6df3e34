#pragma once

// Helpers of the controller editor tests: a modal frame that records how a
// panel ended it, and free UDP ports in the 40000s for OSC peers.

#include "../../control/OscTestPeer.h"
#include "support/TestHelpers.h"
#include <juce_gui_basics/juce_gui_basics.h>
#include <optional>

namespace ControlUiTestSupport
{
/** A parent component in modal state around a panel, as a dialog window or
    a call-out box holds it: the panel's top-level component.  result is set
    once the modal state ends. */
struct ModalFrame : juce::Component
{
    explicit ModalFrame (juce::Component& content)
    {
        addAndMakeVisible (content);
        setSize (content.getWidth(), content.getHeight());
        enterModalState (false, juce::ModalCallbackFunction::create ([this] (int r) { result = r; }));
    }

    ~ModalFrame() override
    {
        if (isCurrentlyModal (false))
            exitModalState (-1);
        removeAllChildren(); // the test owns the panel
    }

    /** Waits until the modal state has ended; the result, or nothing. */
    std::optional<int> waitForResult (int timeoutMs = 3000)
    {
        TestHelpers::runMessageLoopUntil ([this] { return result.has_value(); }, timeoutMs);
        return result;
    }

    std::optional<int> result;
};

/** A UDP port in the 40000s that is free on the loopback and on all
    interfaces now; 0 when none was found. */
inline int freePortIn40000s()
{
    juce::Random random;
    for (int attempt = 0; attempt < 200; ++attempt)
    {
        const auto port = 40000 + random.nextInt (10000);
        // One socket at a time: the first must be closed before the second binds.
        const bool freeOnLoopback = OscTestPeer::bindExclusively (port) != nullptr;
        if (freeOnLoopback && OscTestPeer::bindExclusively (port, {}) != nullptr)
            return port;
    }
    return 0;
}
} // namespace ControlUiTestSupport
