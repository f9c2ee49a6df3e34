// The chain settings dialog: its controls write into the caller's record
// (main buses with and without "Link", side chain, name, colour), OK adds
// the multi-chain choices only when that panel is shown, and the dialog
// runs through the prompt service (scripted, and once as the real modal
// window).  The hardware pickers on a real audio interface are in
// ChainSettingsJackTest.
#include "support/ScriptedPrompts.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "look/ColourPalette.h"
#include "look/ModalPromptService.h"
#include "ui/pages/ChainDialogUser.h"
#include "ui/pages/ChainSettingsComp.h"
#include "ui/pages/ChainSettingsDialog.h"
#include <gtest/gtest.h>

using namespace UiTestSupport;

namespace
{
// Fields not set here keep the defaults of ChainSettingsData. Later tests depend on them:
// numberOfChains 1, inputSourceNode 0 and firstInputChannel -1.
ChainSettingsData recordWith (juce::Array<juce::AudioChannelSet> ins, juce::Array<juce::AudioChannelSet> outs)
{
    ChainSettingsData r;
    r.name = "Drums";
    r.colour = 0xff2060a0;
    r.inputBuses = std::move (ins);
    r.outputBuses = std::move (outs);
    return r;
}

// Joins the bus descriptions in order, so one string comparison covers number, order and layout: {
// stereo, mono } gives "Stereo + Mono". An empty list gives an empty string.
juce::String describe (const juce::Array<juce::AudioChannelSet>& buses)
{
    juce::StringArray parts;
    for (const auto& set : buses)
        parts.add (set.getDescription());
    return parts.joinIntoString (" + ");
}

const auto mono = juce::AudioChannelSet::mono();
const auto stereo = juce::AudioChannelSet::stereo();
} // namespace

TEST (ChainSettingsComp, OpensWithTheRecordAndTheFixedLayout)
{
    // Four different channel counts, so that a control reading the wrong bus shows up: the main
    // buses give combo ids 2 and 6, the second buses give slider values 1 and 4.
    auto record = recordWith ({ stereo, mono }, { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::quadraphonic() });
    ChainSettingsComp dialog (record, nullptr, false);

    EXPECT_EQ (dialog.getBounds(), juce::Rectangle<int> (0, 0, 400, 430));
    EXPECT_EQ (dialog.nameEditor.getText(), "Drums");
    EXPECT_EQ (dialog.comboMainInput.getSelectedId(), 2);
    EXPECT_EQ (dialog.comboMainOutput.getSelectedId(), 6);
    EXPECT_EQ (dialog.comboMainOutput.getText(), "6 Ch (5.1)");
    // Link starts on although the main buses differ (2 and 6 channels), so opening a linked dialog
    // must not make them equal.
    EXPECT_TRUE (dialog.mainBusLink.getToggleState());
    EXPECT_EQ (dialog.sideChainSlider.getValue(), 1.0);
    EXPECT_EQ (dialog.auxSlider.getValue(), 4.0);
    // The second output bus is loaded into the slider although it stays hidden. A wrong value here
    // would go unnoticed on screen.
    EXPECT_FALSE (dialog.auxSlider.isVisible());
    EXPECT_FALSE (dialog.lblAuxOuts.isVisible());
    EXPECT_FALSE (dialog.multiChainSelector.isVisible());

    // The item ids equal the channel counts, which is why the other tests can pass a channel count
    // as the id to select.
    juce::StringArray items;
    for (int i = 0; i < dialog.comboMainInput.getNumItems(); ++i)
        items.add (dialog.comboMainInput.getItemText (i) + "=" + juce::String (dialog.comboMainInput.getItemId (i)));
    EXPECT_EQ (items.joinIntoString (","), "Mono=1,Stereo=2,3 Ch=3,4 Ch=4,5 Ch=5,6 Ch (5.1)=6,7 Ch=7,8 Ch=8");

    // Bounds are relative to the direct parent. The last three rows are children of the panel, so
    // the time align button at (202, 0) lies at (203, 266) in the dialog.
    const std::vector<std::pair<juce::Component*, juce::Rectangle<int>>> layout {
        { &dialog.nameEditor, { 3, 24, 197, 24 } },          { &dialog.colorArea, { 210, 24, 162, 24 } },
        { &dialog.comboMainInput, { 4, 119, 141, 24 } },     { &dialog.mainBusLink, { 158, 121, 52, 24 } },
        { &dialog.comboMainOutput, { 219, 119, 142, 24 } },  { &dialog.sideChainSlider, { 4, 187, 144, 24 } },
        { &dialog.multiChainSelector, { 1, 266, 398, 128 } }, { &dialog.okCancelButtons, { 186, 400, 210, 24 } },
        { &dialog.multiChainSelector.buttonTimeAlign, { 202, 0, 199, 24 } },
        { &dialog.multiChainSelector.groupIdSlider, { 208, 24, 144, 24 } },
        { &dialog.multiChainSelector.labelOutput, { 202, 99, 199, 25 } },
    };
    for (const auto& [child, bounds] : layout)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName();

    // Nothing reached the record by opening the dialog.
    EXPECT_EQ (describe (record.outputBuses), describe ({ juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::quadraphonic() }));
}

TEST (ChainSettingsComp, MainBusCombosWriteTheRecordWithAndWithoutLink)
{
    // One pick in the input combo. pick is an item id, and the expected strings describe the
    // complete bus lists afterwards, including buses the pick must leave alone.
    struct Case
    {
        const char* label;
        juce::Array<juce::AudioChannelSet> ins, outs;
        bool link;
        int pick;
        juce::String expectedIns, expectedOuts;
    };

    // Ten channels are more than the combo's largest item, 8, so no item can stand for this bus.
    const auto wide = juce::AudioChannelSet::discreteChannels (10);
    const auto fivePointOne = juce::AudioChannelSet::create5point1().getDescription();
    const std::vector<Case> cases {
        { "linked: 5.1 both ways", { mono }, { mono }, true, 6, fivePointOne, fivePointOne },
        { "unlinked: only the inputs", { mono }, { mono }, false, 6, fivePointOne, mono.getDescription() },
        { "the side chain stays behind the main bus", { stereo, mono }, { stereo }, false, 8,
          juce::AudioChannelSet::create7point1().getDescription() + " + " + mono.getDescription(), stereo.getDescription() },
        { "an empty input list gets its main bus", {}, { stereo }, false, 3,
          juce::AudioChannelSet::createLCR().getDescription(), stereo.getDescription() },
        { "a 10-channel bus is kept until the pick", { wide }, { wide }, false, 1, mono.getDescription(), wide.getDescription() },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        auto record = recordWith (c.ins, c.outs);
        ChainSettingsComp dialog (record, nullptr, true);
        // Link is set before the pick, because it decides whether that pick also changes the
        // outputs.
        dialog.mainBusLink.setToggleState (c.link, juce::sendNotificationSync);

        // Without a matching item the combo has id 0 and shows "Mono" merely as placeholder text,
        // while the record still holds no bus or ten channels. The empty test comes first because
        // getReference (0) needs an element.
        if (c.ins.isEmpty() || c.ins.getReference (0).size() > 8)
        {
            EXPECT_EQ (dialog.comboMainInput.getSelectedId(), 0);
            EXPECT_EQ (dialog.comboMainInput.getTextWhenNothingSelected(), "Mono");
        }

        // The input combo is the one control touched, so a change of the output buses can come
        // only through Link.
        dialog.comboMainInput.setSelectedId (c.pick, juce::sendNotificationSync);
        EXPECT_EQ (describe (record.inputBuses), c.expectedIns);
        // The input bus is written during the call, but the linked output may follow through the
        // message loop, so it is polled for. Unlinked, a short wait gives an unwanted late write
        // time to appear before the check.
        if (c.link)
            EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return describe (record.outputBuses) == c.expectedOuts; }));
        else
            TestHelpers::runMessageLoopFor (20); // nothing may follow
        EXPECT_EQ (describe (record.outputBuses), c.expectedOuts);
    }
}

TEST (ChainSettingsComp, SideChainSliderAddsReplacesAndRemovesTheSecondInputBus)
{
    // The second output bus has no visible control here. It is in the record so that expectBuses
    // can show that side chain edits do not drop or alter it.
    auto record = recordWith ({ stereo }, { stereo, mono });
    ChainSettingsComp dialog (record, nullptr, true);
    const auto expectBuses = [&] (const juce::String& ins)
    {
        EXPECT_EQ (describe (record.inputBuses), ins);
        EXPECT_EQ (describe (record.outputBuses), describe ({ stereo, mono })) << "the hidden aux bus stays";
    };

    dialog.sideChainSlider.setValue (0.0, juce::sendNotificationSync); // no side chain: no change
    EXPECT_EQ (describe (record.inputBuses), describe ({ stereo }));
    // The steps build on each other, so their order matters: 2 adds a stereo second bus, 1
    // replaces it with mono in the same place, and 0 removes it again.
    dialog.sideChainSlider.setValue (2.0, juce::sendNotificationSync);
    expectBuses (describe ({ stereo, stereo }));
    dialog.sideChainSlider.setValue (1.0, juce::sendNotificationSync);
    expectBuses (describe ({ stereo, mono }));
    dialog.sideChainSlider.setValue (0.0, juce::sendNotificationSync);
    expectBuses (describe ({ stereo }));
    // The previous step left a single input bus, so reading index 1 also relies on this value
    // adding the side chain again.
    dialog.sideChainSlider.setValue (20.0, juce::sendNotificationSync);
    EXPECT_EQ (record.inputBuses.getReference (1).size(), 8) << "limited to 8 channels";
}

TEST (ChainSettingsComp, NameAndColourGoIntoTheRecordAndTheSwatchShowsIt)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    auto record = recordWith ({ mono }, { mono });
    ChainSettingsComp dialog (record, nullptr, false);
    ChainDialogUser user (dialog);
    user.typeName ("Lead Vox");
    user.typeName (""); // the whole text, also empty

    // The dialog goes on the desktop before the picker opens, because the wait below needs the
    // picker to be really showing and not just created.
    dialog.addToDesktop (0);
    dialog.setVisible (true);
    dialog.showColourPicker();
    auto* picker = dialog.getColourPicker();
    ASSERT_NE (picker, nullptr);
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return picker->isShowing(); }));
    EXPECT_NE (picker->findParentComponentOfClass<juce::CallOutBox>(), nullptr);
    EXPECT_EQ (picker->getWidth(), 300);

    // The picked colour is half transparent, and the record must end with alpha 0xff. The change
    // arrives through the message loop. Polling red for 0xc0 cannot succeed too early, since the
    // record starts with red 0x20.
    picker->setCurrentColour (juce::Colour (0x80c03010));
    EXPECT_TRUE (TestHelpers::runMessageLoopUntil ([&] { return juce::Colour (record.colour).getRed() == 0xc0; }));
    EXPECT_EQ (record.colour, 0xffc03010u) << "stored opaque";

    // Background, configuration band, bus shade, panel area and swatch.
    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds());
    const juce::Colour band (0xff585c68);
    // The points avoid the controls except the last, which lies in the swatch (x 210 to 372, y 24
    // to 48). The bus shade is black at alpha 0x29, about 16 percent, laid over the band, which
    // takes its red from 0x58 (88) to about 74.
    const struct
    {
        int x, y;
        juce::Colour colour;
    } pixels[] = { { 390, 60, band },
                   { 390, 140, band.overlaidWith (juce::Colour (0x29000000)) },
                   { 390, 240, colourDarkGrey },
                   { 390, 320, colourDarkGrey }, // the hidden panel's place
                   { 300, 40, juce::Colour (0xffc03010) } };
    for (const auto& p : pixels)
        EXPECT_TRUE (pixelIs (image, p.x, p.y, p.colour, 2));

    // dismiss only posts a message, so the loop must run for the box to close while the dialog and
    // the record still exist.
    picker->findParentComponentOfClass<juce::CallOutBox>()->dismiss();
    TestHelpers::runMessageLoopFor (50);
}

TEST (ChainSettingsComp, ThePanelIsPaintedInItsTwoShades)
{
    auto record = recordWith ({ mono }, { mono });
    ChainSettingsComp dialog (record, nullptr, true);
    const auto image = dialog.createComponentSnapshot (dialog.getLocalBounds());
    // The snapshot uses dialog coordinates and the panel begins at y 266, so the samples lie 50
    // and 70 pixels down the panel, on either side of the change of shade. x 397 is still inside
    // the panel, which ends at 399.
    EXPECT_TRUE (pixelIs (image, 397, 266 + 50, juce::Colour (0xff494949)));
    EXPECT_TRUE (pixelIs (image, 397, 266 + 70, juce::Colour (0xff404040)));
    EXPECT_EQ (dialog.multiChainSelector.labelInput.getText(), "Not Selected");
    EXPECT_EQ (dialog.multiChainSelector.labelOutput.getText(), "Not Selected");
}

TEST (ChainSettingsComp, OkTakesThePanelOnlyWhenShownAndCancelLeavesTheSettings)
{
    ScriptedPrompts prompts;
    ChainSettingsDialog chainDialog;

    // result is what the dialog returns: 1 for OK, 0 for Cancel. The cancelled case uses add mode,
    // so the shown panel's choices must be dropped too.
    struct Case
    {
        bool addMode, timeAlign;
        int result;
    };

    for (const auto& c : { Case { true, true, 1 }, Case { true, false, 1 }, Case { false, true, 1 }, Case { true, true, 0 } })
    {
        SCOPED_TRACE (juce::String (c.addMode ? "add" : "edit") + (c.timeAlign ? ", time align" : "") + ", result "
                      + juce::String (c.result));
        auto settings = recordWith ({ mono }, { mono });
        // These values differ from what the panel will supply (time align mode 1, group 7), so an
        // untouched field can be told from an overwritten one.
        settings.delayMode = 2;
        settings.timeAlignGroup = 5;

        // Queues the reply before the dialog is opened. It runs inside editChainSettings with the
        // dialog as content, and its return value stands for the way the dialog was closed.
        prompts.replyDialog ([&c] (juce::Component& content)
                             {
                                 // A cast to a reference throws if the content has another type,
                                 // so the script cannot go on with the wrong component.
                                 auto& dialog = dynamic_cast<ChainSettingsComp&> (content);
                                 EXPECT_EQ (dialog.multiChainSelector.isVisible(), c.addMode);
                                 ChainDialogUser user (dialog);
                                 user.typeName ("Pads");
                                 user.pickBuses (2, 2);
                                 auto& panel = dialog.multiChainSelector;
                                 // The panel is filled in edit mode as well, although it is hidden
                                 // there. That is what shows that OK ignores a hidden panel.
                                 panel.chainCountSlider.setValue (3.0);
                                 panel.groupIdSlider.setValue (7.0);
                                 panel.buttonTimeAlign.setToggleState (c.timeAlign, juce::sendNotificationSync);
                                 // The first argument chooses input (true) or output (false).
                                 // Channels count from 0 while the label text counts from 1, so
                                 // channel 4 is "In 5".
                                 panel.setSelection (true, { 1, 4 }, "In 5");
                                 panel.setSelection (false, { 2, 0 }, "Out 1");
                                 if (c.result == 1)
                                     return user.confirm();
                                 dialog.okCancelButtons.buttonClicked (&dialog.okCancelButtons.cancelButton);
                                 return 0;
                             });

        // Copied before the call, because the dialog's controls write while it is open and Cancel
        // has to be compared with the earlier state.
        const auto before = settings;
        const bool confirmed = chainDialog.editChainSettings (settings, nullptr, c.addMode);
        // prompts is shared by the cases, so the last entry is the one this call added.
        EXPECT_EQ (prompts.getAsked().back().title, "Chain Settings");
        EXPECT_EQ (confirmed, c.result == 1);

        // Name and buses were changed in the dialog before Cancel, so equal values show that those
        // edits do not survive it.
        if (c.result == 0)
        {
            EXPECT_EQ (settings.name, before.name);
            EXPECT_EQ (describe (settings.inputBuses), describe (before.inputBuses));
            EXPECT_EQ (settings.numberOfChains, 1);
            continue;
        }

        EXPECT_EQ (settings.name, "Pads");
        EXPECT_EQ (describe (settings.inputBuses), describe ({ stereo }));
        EXPECT_EQ (describe (settings.outputBuses), describe ({ stereo }));

        if (c.addMode)
        {
            EXPECT_EQ (settings.numberOfChains, 3);
            EXPECT_EQ (settings.timeAlignGroup, 7);
            EXPECT_EQ (settings.delayMode, c.timeAlign ? 1 : 2) << "OK only ever sets time align";
            EXPECT_EQ (settings.inputSourceNode, 1);
            EXPECT_EQ (settings.firstInputChannel, 4);
            EXPECT_EQ (settings.outputDestinationNode, 2);
            EXPECT_EQ (settings.firstOutputChannel, 0);
        }
        else
        {
            // The hidden panel held 3 chains, group 7 and input node 1, yet the record keeps its
            // own values or defaults.
            EXPECT_EQ (settings.numberOfChains, 1);
            EXPECT_EQ (settings.timeAlignGroup, 5);
            EXPECT_EQ (settings.delayMode, 2);
            EXPECT_EQ (settings.inputSourceNode, 0);
            EXPECT_EQ (settings.firstInputChannel, -1);
        }
    }
    // A reply left over would mean that one of the calls opened no dialog.
    EXPECT_EQ (prompts.getNumPending(), 0);
}

TEST (ChainSettingsComp, APanelWithoutDataModuleIgnoresItsPickers)
{
    ScriptedPrompts prompts;
    MultipleChainsSelector panel (nullptr);
    EXPECT_EQ (panel.getWidth(), 600);
    EXPECT_EQ (panel.getInputSource().nodeId, 0);
    EXPECT_EQ (panel.getInputSource().channel, -1);
    // No menu reply is queued: both the press on the label and the direct call must return before
    // they ask for a menu.
    panel.mouseDown (mouseEventAt (panel.labelInput, { 5.0f, 5.0f }));
    panel.pickHardwareChannel (false);
    EXPECT_TRUE (prompts.getAsked().empty()) << "no menu";
    EXPECT_EQ (panel.getOutputDestination().channel, -1);
}

TEST (ChainSettingsComp, TheRealModalWindowConfirmsWithOkAndCancelsWithCancelOrEscape)
{
    if (! TestHelpers::hasDisplay())
        GTEST_SKIP() << "needs a display";

    ModalPromptService modal;
    // The service gets a pointer to a local object, so it has to be taken back before this test
    // returns.
    PromptService::install (&modal);
    ChainSettingsDialog chainDialog;

    for (const juce::String way : { "OK", "Cancel", "Escape" })
    {
        SCOPED_TRACE (way);
        const bool confirm = way == "OK";
        juce::String title;
        bool acted = false;
        // editChainSettings blocks until the window closes, so the test acts from a timer that
        // fires in the modal loop. It keeps ticking until act returns true.
        struct Driver : juce::Timer
        {
            std::function<bool()> act;
            void timerCallback() override
            {
                if (act())
                    stopTimer();
            }
        } driver;

        driver.act = [&]
        {
            // Early ticks can come before the window is up. Returning false makes the timer try
            // again.
            auto* window = dynamic_cast<juce::DialogWindow*> (juce::Component::getCurrentlyModalComponent());
            if (window == nullptr || ! window->isShowing())
                return false;
            auto* dialog = dynamic_cast<ChainSettingsComp*> (window->getContentComponent());
            if (dialog == nullptr)
                return false;
            // Copied now, because the window may be gone once the call returns.
            title = window->getName();
            dialog->nameEditor.setText ("Strings", true);
            dialog->multiChainSelector.chainCountSlider.setValue (4.0);
            // triggerClick posts the click, so the button acts after this callback has returned.
            // Escape goes straight to the window's key handler.
            if (way == "OK")
                dialog->okCancelButtons.okButton.triggerClick();
            else if (way == "Cancel")
                dialog->okCancelButtons.cancelButton.triggerClick();
            else
                static_cast<juce::Component*> (window)->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
            // Without this flag the Cancel and Escape passes could succeed with a window that
            // closed or failed by itself, since they expect false too.
            acted = true;
            return true;
        };
        // Started before the call below, which does not return until the window has been closed.
        driver.startTimer (20);

        auto settings = recordWith ({ mono }, { mono });
        EXPECT_EQ (chainDialog.editChainSettings (settings, nullptr, true), confirm);
        EXPECT_TRUE (acted);
        EXPECT_EQ (title, "Chain Settings");
        EXPECT_EQ (settings.name, confirm ? "Strings" : "Drums");
        EXPECT_EQ (settings.numberOfChains, confirm ? 4 : 1);
    }
    // Reached even after a failed check, because the checks following install are EXPECT and not
    // ASSERT.
    PromptService::install (nullptr);
}
