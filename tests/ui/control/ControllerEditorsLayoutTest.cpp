// The fixed layouts and backgrounds of the controller settings panels and
// the control editors, from one table of named children.
#include "control/ControllerManager.h"
#include "ui/control/ControlTransformationEditor.h"
#include "ui/control/MidiControllerInputEditor.h"
#include "ui/control/MidiControllerSettings.h"
#include "ui/control/OSCcontrollerInputEditor.h"
#include "ui/control/OSCcontrollerSettings.h"
#include "ui/UiTestSupport.h"
#include "ui/shell/ShellModelRig.h"
#include <gtest/gtest.h>

namespace
{
/** The occurrence-th descendant with that component name, depth first. */
juce::Component* findNamed (juce::Component& parent, const juce::String& name, int& occurrence)
{
    // occurrence is passed by reference, so the whole recursion shares one count and matches in
    // different branches are numbered in the order they are visited.
    for (auto* child : parent.getChildren())
    {
        // The count goes down only when the name matches, because && skips the right side
        // otherwise. For "labelPort" with 1, the first match sees 1 and leaves 0, and the second
        // sees 0 and is returned.
        if (child->getName() == name && occurrence-- == 0)
            return child;
        // A child is tested before its own children, and a child whose name matched too early is
        // still searched inside.
        if (auto* found = findNamed (*child, name, occurrence))
            return found;
    }
    // Reached when there are fewer matches than asked for. The caller's counter has been used up
    // by then and cannot serve another search.
    return nullptr;
}

TEST (ControllerEditorsLayout, ChildrenSitWhereTheyBelongAndPanelsPaintTheirBackground)
{
    // Declared first and so destroyed last: the settings panels are built on its data module.
    ShellModelRig rig;
    MidiControllerSettings midiSettings (rig.dataModule.get(), true);
    OSCcontrollerSettings oscSettings (rig.dataModule.get(), true);
    // The input editors have no control bound and nothing here sets a size, so the layout must
    // come from the constructors alone.
    MidiControllerInputEditor midiInput;
    OSCcontrollerInputEditor oscInput;
    ControlTransformationEditor transform;

    // The bounds are relative to the direct parent, not to root. The occurrence tells apart
    // children that share a name: "inputLimitLabel" appears three times in the transform editor,
    // the last time in the output part at y = 130. Changing the order in which such children are
    // added changes their numbers.
    const struct
    {
        juce::Component* root;
        const char* name;
        int occurrence;
        juce::Rectangle<int> bounds;
    } cases[] = {
        { &midiSettings, "new label", 0, { 2, 8, 396, 24 } },
        { &midiSettings, "controllerName", 0, { 10, 32, 380, 24 } },
        { &midiSettings, "labelInput", 0, { 2, 56, 396, 24 } },
        { &midiSettings, "cmbMidiInput", 0, { 10, 80, 380, 24 } },
        { &midiSettings, "labelOutput", 0, { 2, 104, 396, 24 } },
        { &midiSettings, "cmbMidiOutput", 0, { 10, 128, 380, 24 } },
        { &midiSettings, "saveButton", 0, { 10, 168, 150, 24 } },
        { &midiSettings, "okButtons", 0, { 170, 255, 225, 38 } },
        { &oscSettings, "new label", 0, { 2, 6, 396, 24 } },
        { &oscSettings, "controllerName", 0, { 10, 30, 380, 24 } },
        { &oscSettings, "labeIp", 0, { 2, 61, 396, 24 } },
        { &oscSettings, "ipEdit", 0, { 10, 87, 380, 24 } },
        { &oscSettings, "labelPort", 0, { 2, 117, 120, 24 } },
        { &oscSettings, "inputPortEdit", 0, { 10, 141, 110, 24 } },
        { &oscSettings, "labelPort", 1, { 128, 117, 120, 24 } },
        { &oscSettings, "outputPortEdit", 0, { 135, 141, 110, 24 } },
        { &oscSettings, "connectButton", 0, { 256, 141, 118, 24 } },
        { &oscSettings, "labelInput", 0, { 8, 168, 368, 24 } },
        { &oscSettings, "labelOutput", 0, { 8, 184, 368, 24 } },
        { &oscSettings, "saveButton", 0, { 8, 224, 150, 24 } },
        { &oscSettings, "okButtons", 0, { 170, 253, 225, 38 } },
        { &midiInput, "midiMessageEditor", 0, { 0, 0, 300, 150 } },
        { &midiInput, "learnButton", 0, { 305, 124, 87, 24 } },
        { &oscInput, "addressLabel", 0, { 6, 11, 302, 24 } },
        { &oscInput, "editAddress", 0, { 10, 43, 580, 24 } },
        { &oscInput, "learnButton", 0, { 10, 75, 87, 24 } },
        { &oscInput, "renameButton", 0, { 105, 75, 150, 24 } },
        { &transform, "headLabel", 0, { 2, 0, 150, 24 } },
        { &transform, "buttonBar", 0, { 2, 24, 478, 32 } },
        { &transform, "inputLimitLabel", 0, { 4, 66, 150, 24 } },
        { &transform, "inputLimitLabel", 1, { 232, 66, 362, 24 } },
        { &transform, "labelInputLo", 0, { 4, 90, 42, 40 } },
        { &transform, "inputLimitSlider", 0, { 54, 90, 492, 40 } },
        { &transform, "labelInputHi", 0, { 554, 90, 42, 40 } },
        { &transform, "outputLimitLabel", 0, { 4, 130, 150, 24 } },
        { &transform, "inputLimitLabel", 2, { 232, 130, 362, 24 } },
        { &transform, "labelOutputLo", 0, { 4, 154, 42, 40 } },
        { &transform, "outputLimitSlider", 0, { 54, 154, 492, 40 } },
        { &transform, "labelOutputHi", 0, { 554, 154, 42, 40 } },
    };
    for (const auto& c : cases)
    {
        // findNamed() counts its argument down, so it gets a copy. The table is const, and the
        // failure message still needs the original number.
        int occurrence = c.occurrence;
        auto* child = findNamed (*c.root, c.name, occurrence);
        // Ends the test at the first missing child, since the checks below would use a null
        // pointer.
        ASSERT_NE (child, nullptr) << c.name;
        EXPECT_EQ (child->getBounds(), c.bounds) << c.name << " #" << c.occurrence;
        // The component ID has to equal the name as well, so a renamed child needs both changed.
        EXPECT_EQ (child->getComponentID(), juce::String (c.name)) << c.name;
    }

    // An empty corner of each settings panel shows its background.
    const struct
    {
        juce::Component* panel;
        juce::Colour background;
    } backgrounds[] = { { &midiSettings, juce::Colour (0xff3b3b3b) }, { &oscSettings, juce::Colour (0xff2d2a2a) } };
    for (const auto& b : backgrounds)
    {
        const auto image = b.panel->createComponentSnapshot (b.panel->getLocalBounds());
        // The point lies below every child in the table: the lowest, the buttons of the MIDI
        // panel, end at 255 + 38 = 293. A child placed over (4, 296) would hide the background and
        // break this check.
        EXPECT_TRUE (UiTestSupport::pixelIs (image, 4, 296, b.background));
    }
}
} // namespace
