#pragma once

// Helpers of the controller editor tests: a modal frame that records how a
// panel ended it (free UDP ports for OSC peers come from OscTestPeer).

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

} // namespace ControlUiTestSupport
