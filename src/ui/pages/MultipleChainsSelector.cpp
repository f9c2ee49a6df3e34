/*
 * Builds a panel of two number steppers, a toggle and two clickable labels, and holds the pair of
 * routing choices behind those labels. A click reaches mouseDown through a mouse listener, and
 * pickHardwareChannel then shows a menu filled from the router and interprets its result. Both
 * outcomes that change something end in setSelection, which writes the pair and its label text
 * together so that they stay matched. Slider and toggle changes trigger nothing here; their values
 * simply stay in the controls until they are read.
 */
#include "ui/pages/MultipleChainsSelector.h"
#include "base/PromptService.h"
#include "engine/AudioCore.h"
#include "engine/routing/Router.h"
#include "library/DataModule.h"
#include "ui/look/RoutingMenus.h"
#include "ui/look/ComponentSetup.h"

namespace
{
constexpr int countSliderTextWidth = 30, countSliderTextHeight = 20;

// Shared by both sliders so that they look and step alike. The name also serves as the component
// id.
void setUpChainCountSlider (juce::Slider& slider, const juce::String& name, double min, double max)
{
    slider.setName (name);
    slider.setComponentID (name);
    slider.setSliderStyle (juce::Slider::IncDecButtons);
    slider.setTextBoxStyle (juce::Slider::TextBoxLeft, false, countSliderTextWidth, countSliderTextHeight);
    // The step of 1.0 snaps typed values to whole numbers: 2.4 becomes 2. Values outside the
    // limits are pulled back to the nearest one.
    slider.setRange (min, max, 1.0);
}
} // namespace

MultipleChainsSelector::MultipleChainsSelector (DataModule* dataModuleToUse) : dataModule (dataModuleToUse)
{
    const auto bold = [] (float height) { return juce::Font (height, juce::Font::bold); };

    ComponentSetup::setUpLabel (labelNumber, "labelNumber", TRANS ("Number of chains to add:"), bold (15.0f));

    setUpChainCountSlider (chainCountSlider, "chainCountSlider", 1.0, 999.0);
    chainCountSlider.setValue (1.0, juce::dontSendNotification);
    chainCountSlider.addListener (this);

    buttonTimeAlign.setName ("buttonTimeAlign");
    buttonTimeAlign.setComponentID ("buttonTimeAlign");
    buttonTimeAlign.setButtonText (TRANS ("Add To Time Align Group"));
    buttonTimeAlign.setTooltip (TRANS ("Time align this chain to other chains with the same group number"));
    buttonTimeAlign.setToggleState (false, juce::dontSendNotification);
    buttonTimeAlign.addListener (this);

    // No start value is set here: a slider begins at 0, which this range allows.
    setUpChainCountSlider (groupIdSlider, "groupIdSlider", 0.0, 100.0);
    groupIdSlider.setTooltip (TRANS ("Set the group number that you would like to time align to. All chains with the "
                                     "same group number will be aligned to be in time with the one with the longest "
                                     "latency"));
    groupIdSlider.addListener (this);

    ComponentSetup::setUpLabel (labelPatch, "labelPatch", TRANS ("Audio Patch Of First Chain:"), bold (14.0f));
    labelPatch.setTooltip (TRANS ("All other chains will get patched after the first"));
    ComponentSetup::setUpLabel (labelFirstInput, "labelPatch", TRANS ("First Input:"), juce::Font (15.0f));
    ComponentSetup::setUpLabel (labelFirstOutput, "labelPatch", TRANS ("First Output:"), juce::Font (15.0f));
    ComponentSetup::setUpLabel (labelInput, "labelInput", TRANS ("Not Selected"), bold (15.0f));
    ComponentSetup::setUpLabel (labelOutput, "labelOutput", TRANS ("Not Selected"), bold (15.0f));

    for (auto* child : std::initializer_list<juce::Component*> { &labelNumber, &chainCountSlider, &buttonTimeAlign,
                                                                 &groupIdSlider, &labelPatch, &labelFirstInput,
                                                                 &labelFirstOutput, &labelInput, &labelOutput })
        addAndMakeVisible (child);

    // A click on a child goes to that child and not to its parent, so without these listeners the
    // panel's mouseDown would not hear of clicks on the labels. The false leaves out events from
    // components nested inside them.
    labelInput.addMouseListener (this, false);
    labelOutput.addMouseListener (this, false);

    setSize (600, 400);
}

MultipleChainsSelector::~MultipleChainsSelector()
{
    labelInput.removeMouseListener (this);
    labelOutput.removeMouseListener (this);
    chainCountSlider.removeListener (this);
    buttonTimeAlign.removeListener (this);
    groupIdSlider.removeListener (this);
}

void MultipleChainsSelector::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff494949));
    g.setColour (juce::Colour (0xff404040));
    // The darker band covers y 65 to 125, behind the patch labels that resized() places from 62 to
    // 124. Move the two together.
    g.fillRect (0, 65, getWidth(), 60);
}

void MultipleChainsSelector::resized()
{
    const int w = getWidth();
    // Two columns with a small gap: at a width of 600, half is 300 and right is 305, so the left
    // column ends 5 pixels before the right one starts.
    const int half = juce::roundToInt (0.5006 * w);
    const int right = juce::roundToInt (0.5085 * w);

    labelNumber.setBounds (0, 0, half, 24);
    chainCountSlider.setBounds (7, 24, 144, 24);
    buttonTimeAlign.setBounds (right, 0, half, 24);
    groupIdSlider.setBounds (right + 6, 24, 144, 24);
    labelPatch.setBounds (0, 62, w, 24);
    labelFirstInput.setBounds (0, 83, half, 15);
    labelFirstOutput.setBounds (right, 83, half, 15);
    labelInput.setBounds (0, 99, half, 25);
    labelOutput.setBounds (right, 99, half, 25);
}

void MultipleChainsSelector::mouseDown (const juce::MouseEvent& e)
{
    // Clicks on the panel's own background arrive here too, with the panel as event component, and
    // match neither label.
    if (e.eventComponent == &labelInput)
        pickHardwareChannel (true);
    else if (e.eventComponent == &labelOutput)
        pickHardwareChannel (false);
}

void MultipleChainsSelector::pickHardwareChannel (bool isInput)
{
    auto* core = dataModule != nullptr ? dataModule->getAudioCore() : nullptr;
    if (core == nullptr)
        return;

    // The router is used again after the menu closes, to decode the result and to look up the
    // name, so the audio core has to outlive the open menu.
    auto& router = core->getRouter();
    juce::PopupMenu menu;
    RoutingMenus::fillAudioRoutingMenu (menu, router, 0, 0, isInput, nullptr, true);

    // The result has three cases: 0 keeps the earlier choice and its text, a negative value clears
    // the choice, and a positive one is an item id for the router to decode.
    const int result = PromptService::get().showMenu (menu);
    if (result == 0)
        return;

    if (result < 0)
    {
        // Node 0 never exists, so nothing is patched on this side.
        setSelection (isInput, { 0, 0 }, TRANS ("Not Selected"));
        return;
    }

    Source chosen;
    // Fills in both the node and the channel. This has to come before the name lookup below, which
    // needs the decoded channel.
    router.decodeMenuItemId (chosen.nodeId, chosen.channel, result);
    setSelection (isInput, chosen,
                  isInput ? router.getHardwareInputName (chosen.channel) : router.getHardwareOutputName (chosen.channel));
}

// The text is not derived from the source, so the caller must pass one that fits. The label
// changes without telling its listeners.
void MultipleChainsSelector::setSelection (bool isInput, Source source, const juce::String& text)
{
    (isInput ? inputSource : outputDestination) = source;
    (isInput ? labelInput : labelOutput).setText (text, juce::dontSendNotification);
}
