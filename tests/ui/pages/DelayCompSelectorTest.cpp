// The output delay panel on a real chain: it opens with the chain's delay
// settings, every control acts on the chain at once, and a chain removed
// while the panel's call-out box is open closes the box (and any input that
// still arrives is ignored).
#include "engine/support/ChainManagerTestSupport.h"
#include "support/TestHelpers.h"
#include "ui/pages/DelayCompSelector.h"
#include <gtest/gtest.h>

namespace
{
// Four tests each build a chain in a ChainRig, put a DelayCompSelector over it, work the panel's
// public sliders and buttons, and read the result back from the chain. Slider changes are sent
// synchronously, so the chain can be checked on the very next line. Clicks made with
// triggerClick() arrive through the message queue, so after each one the message loop has to run
// before its effect is checked. Where a click changes no readable value, a listener that counts
// change notifications shows that it arrived.
constexpr int delayCompSelectorVst3 = PluginFormatList::vst3Index;

// Makes a click visible even when it leaves the chain's settings as they were.
struct DelayCompSelectorChangeCounter : vrProcessorListener
{
    void processorChanged (VrProcessorBase*) override { ++count; }
    int count = 0;
};

/** Types text into a slider's text box and presses Return. */
void typeInto (juce::Slider& slider, const juce::String& text)
{
    // The slider's text box is a child Label with no accessor of its own, hence the search by
    // type. The synchronous notification makes the slider parse, snap and limit the text before
    // setText returns.
    for (auto* child : slider.getChildren())
        if (auto* box = dynamic_cast<juce::Label*> (child))
        {
            box->setText (text, juce::sendNotificationSync);
            return;
        }
    // FAIL returns from this helper only; the calling test is marked failed but runs on.
    FAIL() << "no text box";
}

bool isOnlyOn (const DelayCompSelector& panel, const juce::ToggleButton& on)
{
    // Counting all three also catches two buttons lit together, which a look at the expected one
    // alone would miss.
    int numOn = 0;
    for (auto* b : { &panel.buttonNoDelay, &panel.buttonTimeAlign, &panel.buttonManualDelay })
        numOn += b->getToggleState() ? 1 : 0;
    return numOn == 1 && on.getToggleState();
}
} // namespace

TEST (DelayCompSelector, OpensWithTheChainsDelaySettings)
{
    struct Case
    {
        int mode, group;
        float ms;
    };

    // Each case carries a group and a time whatever its mode, so the sliders must show values the
    // mode does not use: mode 1 still expects 40 ms.
    for (const auto& c : { Case { 0, 3, 0.0f }, Case { 1, 12, 40.0f }, Case { 2, 0, 250.5f } })
    {
        ChainRig rig;
        auto* chain = rig.chain ("Drums");
        chain->setTimeAlignGroup (c.group);
        chain->setManualDelayMs (c.ms);
        chain->setDelayMode (c.mode);

        DelayCompSelector panel (chain);
        EXPECT_EQ (panel.getWidth(), 155);
        EXPECT_EQ (panel.getHeight(), 175);
        const auto& on = c.mode == 0 ? panel.buttonNoDelay : c.mode == 1 ? panel.buttonTimeAlign : panel.buttonManualDelay;
        EXPECT_TRUE (isOnlyOn (panel, on)) << c.mode;
        EXPECT_EQ (panel.groupIdSlider.getValue(), c.group);
        EXPECT_NEAR (panel.manualDelaySlider.getValue(), c.ms, 1.0e-4);
    }
}

TEST (DelayCompSelector, EveryControlActsOnTheChainAtOnce)
{
    ChainRig rig;
    auto* chain = rig.chain ("Bass");
    DelayCompSelectorChangeCounter changes;
    chain->addProcessorListener (&changes);
    DelayCompSelector panel (chain);
    const double rate = chain->getSampleRate();
    // At a rate of 0 the expected sample counts below would be 0 too and prove nothing.
    ASSERT_GT (rate, 0.0);

    // Values are stored whatever the mode; the mode stays.
    panel.groupIdSlider.setValue (7.0, juce::sendNotificationSync);
    EXPECT_EQ (chain->getTimeAlignGroup(), 7);
    // 2.26 lies between the steps 2.2 and 2.3 and is nearer to 2.3.
    typeInto (panel.manualDelaySlider, "2.26");
    EXPECT_FLOAT_EQ (chain->getManualDelayMs(), 2.3f) << "snapped to the 0.1 ms step";
    EXPECT_EQ (chain->getDelayMode(), 0);
    EXPECT_EQ (chain->getDelaySamples(), 0);

    panel.buttonManualDelay.triggerClick();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return chain->getDelayMode() == 2; }));
    // At 48000 Hz, for example, 2.3 ms is 110.4 samples, rounded to 110.
    EXPECT_EQ (chain->getDelaySamples(), juce::roundToInt (2.3 / 1000.0 * rate));

    typeInto (panel.manualDelaySlider, "5000");
    EXPECT_FLOAT_EQ (chain->getManualDelayMs(), 1000.0f) << "limited to 1000 ms";
    // 1000 ms is one second, so the sample count equals the rate unless the chain's capacity is
    // smaller.
    EXPECT_EQ (chain->getDelaySamples(), juce::jmin (chain->getDelayCapacity(), (juce::int64) rate));

    // A click on the mode that is already on still sets it.
    const int before = changes.count;
    // The mode is 2 before and after, so waiting for the mode would end at once; only the count
    // shows the click was handled.
    panel.buttonManualDelay.triggerClick();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return changes.count > before; }));
    EXPECT_TRUE (isOnlyOn (panel, panel.buttonManualDelay));

    panel.buttonTimeAlign.triggerClick();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return chain->getDelayMode() == 1; }));
    EXPECT_EQ (chain->getTimeAlignGroup(), 7);
    panel.buttonNoDelay.triggerClick();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return chain->getDelayMode() == 0; }));
    EXPECT_EQ (chain->getDelaySamples(), 0);
    EXPECT_TRUE (isOnlyOn (panel, panel.buttonNoDelay));
    // The counter is destroyed before the rig, so the chain must let go of it first.
    chain->removeProcessorListener (&changes);
}

TEST (DelayCompSelector, RefreshRereadsThePluginLatencyAndKeepsTheSettings)
{
    ChainRig rig;
    auto* chain = rig.chain ("Keys");
    auto* slot = rig.addSlot (*chain, delayCompSelectorVst3, "VelarionTestLatency");
    ASSERT_NE (slot, nullptr);
    chain->updateLatency();
    const int pluginLatency = chain->getLatencySamples();
    // The refresh is recognised by the latency going from 0 back to this value, so it must not be
    // 0 itself.
    ASSERT_GT (pluginLatency, 0);
    chain->setTimeAlignGroup (4);
    chain->setManualDelayMs (12.5f);

    // The plug-ins' delay as the chain last knew it is stale.
    chain->setLatencySamples (0);
    DelayCompSelector panel (chain);
    panel.buttonRefresh.triggerClick();
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return chain->getLatencySamples() == pluginLatency; }));
    EXPECT_EQ (chain->getDelayMode(), 0);
    EXPECT_EQ (chain->getTimeAlignGroup(), 4);
    EXPECT_FLOAT_EQ (chain->getManualDelayMs(), 12.5f);
}

TEST (DelayCompSelector, ARemovedChainClosesItsCallOutAndInputIsIgnored)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    ChainRig rig;
    auto* chain = rig.chain ("Vocals");
    auto* other = rig.chain ("Other");
    const int otherGroup = other->getTimeAlignGroup();

    juce::Component header;
    header.setBounds (100, 100, 200, 40);
    header.addToDesktop (0);
    header.setVisible (true);

    // The SafePointer turns null when the panel is deleted, which is how the test sees the box
    // close.
    juce::Component::SafePointer<DelayCompSelector> shown (DelayCompSelector::showFor (chain, header));
    ASSERT_NE (shown.getComponent(), nullptr);
    ASSERT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return shown != nullptr && shown->isShowing(); }));
    EXPECT_NE (shown->findParentComponentOfClass<juce::CallOutBox>(), nullptr);

    // A panel outside any box, for input arriving after the removal.
    DelayCompSelector loose (chain);

    rig.manager.removeChain (chain, false);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return shown == nullptr; }, 10000))
        << "the call-out box closes";

    EXPECT_EQ (loose.getChain(), nullptr);
    loose.groupIdSlider.setValue (9.0, juce::sendNotificationSync);
    loose.buttonTimeAlign.triggerClick();
    loose.buttonRefresh.triggerClick();
    // Nothing is expected to change, so there is no condition to wait for; a fixed 50 ms lets the
    // queued clicks arrive.
    TestHelpers::runMessageLoopFor (50);
    // The input must not land on the remaining chain either.
    EXPECT_EQ (other->getTimeAlignGroup(), otherGroup);
    EXPECT_EQ (rig.manager.getNumChains(), 1);

    // No chain, no panel.
    EXPECT_EQ (DelayCompSelector::showFor (nullptr, header), nullptr);
}
