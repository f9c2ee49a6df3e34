#pragma once

// The cue pages on the real engine: the cue engine rig (data module, engine
// on a fake device, hosted test plug-ins, the cue list manager's own 5 ms
// tick) with helpers that work a page as the user does, count a cue's
// change messages, and catch the MIDI a cue sends in a node of its own.

#include "cues/CueEngineRig.h"
#include "engine/midi/MidiHandler.h"
#include "engine/graph/PlainAudioProcessor.h"
#include "ui/UiTestSupport.h"
#include "library/plugins/PluginSlots.h"
#include <array>
#include <atomic>

/** A graph node that keeps the bytes of every MIDI message it is given, in
    arrival order, in storage made beforehand (the graph calls it on its
    render threads). */
class MidiCatcher : public PlainAudioProcessor<>
{
public:
    MidiCatcher() : PlainAudioProcessor<> (BusesProperties()) {}

    const juce::String getName() const override { return "MIDI catcher"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
    {
        for (const auto event : midi)
        {
            const int index = count.load();
            if (index >= (int) messages.size())
                break;
            auto& slot = messages[(size_t) index];
            slot.size = juce::jmin (event.numBytes, (int) slot.bytes.size());
            std::copy (event.data, event.data + slot.size, slot.bytes.begin());
            count.store (index + 1);
        }
        midi.clear();
    }

    /** Every message caught so far, each as lower-case hex ("b2 00 05"). */
    juce::StringArray caught() const
    {
        juce::StringArray texts;
        for (int i = 0; i < count.load(); ++i)
            texts.add (juce::String::toHexString (messages[(size_t) i].bytes.data(), messages[(size_t) i].size));
        return texts;
    }

    void forget() { count.store (0); }

private:
    struct Caught
    {
        std::array<juce::uint8, 64> bytes {};
        int size = 0;
    };
    std::array<Caught, 256> messages;
    std::atomic<int> count { 0 };
};

/** Counts the change messages of one broadcaster. */
struct ChangeCounter : juce::ChangeListener
{
    explicit ChangeCounter (juce::ChangeBroadcaster& b) : broadcaster (b) { broadcaster.addChangeListener (this); }
    ~ChangeCounter() override { broadcaster.removeChangeListener (this); }
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }

    juce::ChangeBroadcaster& broadcaster;
    int count = 0;
};

class CuePageRig : public CueEngineRig
{
protected:
    void TearDown() override
    {
        juce::ModifierKeys::currentModifiers = {};
        CueEngineRig::TearDown();
    }

    /** A catcher node in the graph, rendered from the next block on. */
    juce::uint32 addCatcher()
    {
        catcher = new MidiCatcher();
        router->addNode (catcher, catcherId);
        TestHelpers::runMessageLoopFor (30);
        return catcherId;
    }

    /** Fires the cue on the tick, then renders until the catcher has caught
        the number of messages. */
    juce::StringArray fireAndCatch (Cue* cue, int expected)
    {
        catcher->forget();
        EXPECT_TRUE (fireAndWait (cue));
        const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) TestHelpers::generousMs (5000);
        while (catcher->caught().size() < expected && juce::Time::getMillisecondCounter() < giveUpAt)
            renderSilence (1);
        return catcher->caught();
    }

    /** Chooses the item as the user does (with its notification). */
    static void choose (juce::ComboBox& combo, int itemId)
    {
        combo.setSelectedId (itemId, juce::sendNotificationSync);
        TestHelpers::runMessageLoopFor (10);
    }

    /** Clicks the combo box, which opens its pop-up menu with the chosen
        item highlighted, and picks that item again with the Return key
        (after waitBeforeKeyMs of the message loop, the pause a loaded
        machine may make); false, with the reason, when the menu did not
        open, closed before the key or stayed open after it.

        The page is in a window of the program that has the keyboard
        focus, as on stage (a page not yet on the desktop is put in one
        for the pick): a JUCE menu of a program without the focus closes
        itself at its first look at the pointer, some 50 ms after it
        opens, which a key pressed on a loaded machine may come after. */
    static bool pickChosenItemAgain (juce::ComboBox& combo, int waitBeforeKeyMs = 0)
    {
        auto& window = *combo.getTopLevelComponent();
        const bool wasOnDesktop = window.isOnDesktop();
        if (! wasOnDesktop)
        {
            window.addToDesktop (0);
            window.setVisible (true);
        }
        const auto picked = [&]() -> bool {
            if (! UiTestSupport::focusWindow (window))
            {
                ADD_FAILURE() << "the page's window never got the keyboard focus";
                return false;
            }
            // The real pointer, wherever it rests, would highlight the item under it.
            juce::Desktop::setMousePosition ({ 0, 0 });
            combo.mouseDown (UiTestSupport::mouseEventAt (combo, combo.getLocalBounds().getCentre().toFloat()));
            juce::Component::SafePointer<juce::Component> menu;
            if (! TestHelpers::runMessageLoopUntil ([&menu] {
                    menu = juce::Component::getCurrentlyModalComponent();
                    return menu != nullptr && menu->isShowing();
                }))
            {
                ADD_FAILURE() << "no pop-up menu came up on the click";
                return false;
            }
            TestHelpers::runMessageLoopFor (waitBeforeKeyMs);
            if (menu == nullptr || juce::Component::getCurrentlyModalComponent() != menu.getComponent())
            {
                ADD_FAILURE() << "the menu closed by itself before the key";
                return false;
            }
            // Return picks the highlighted item, the chosen one as the menu opens.
            menu->keyPressed (juce::KeyPress (juce::KeyPress::returnKey));
            if (! TestHelpers::runMessageLoopUntil ([&combo] {
                    return juce::Component::getCurrentlyModalComponent() == nullptr && ! combo.isPopupActive();
                }))
            {
                ADD_FAILURE() << "the menu stayed open after Return";
                return false;
            }
            return true;
        }();
        if (! wasOnDesktop)
            window.removeFromDesktop();
        return picked;
    }

    static void click (juce::Button& button)
    {
        button.triggerClick();
        TestHelpers::runMessageLoopFor (20);
    }

    /** Clicks a label that reports its clicks to the page. */
    static void clickLabel (juce::Component& page, juce::Label& label)
    {
        page.mouseDown (UiTestSupport::mouseEventAt (label, { 2.0f, 2.0f }));
        TestHelpers::runMessageLoopFor (10);
    }

    /** The menu's answer is chosen with these keys held. */
    void replyMenuHolding (int itemId, juce::ModifierKeys keys)
    {
        prompts.replyMenu (itemId);
        juce::ModifierKeys::currentModifiers = keys;
    }

    /** A stand-alone VelarionTestMidiOnly (MIDI in and out, no audio). */
    PluginContainer* addMidiOnly()
    {
        static const auto description = [] {
            juce::AudioPluginFormatManager formats;
            PluginFormatList::addFormatsTo (formats);
            return TestPlugins::describe (formats, PluginFormatList::vst3Index, "VelarionTestMidiOnly");
        }();
        return description != nullptr ? dataModule->getPluginSlots().addPlugin (*description, true, nullptr) : nullptr;
    }

    MidiHandler& midiHandler() { return core->getMidiHandler(); }

    /** The item texts of the last menu asked. */
    juce::StringArray lastMenu() const
    {
        return prompts.getAsked().empty() ? juce::StringArray() : prompts.getAsked().back().buttons;
    }

    static constexpr juce::uint32 catcherId = 150;
    MidiCatcher* catcher = nullptr;
};
