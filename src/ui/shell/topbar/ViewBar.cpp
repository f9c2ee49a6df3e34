/*
 * Keeps a name label in step with the plug-in selection and lays it out beside the status bar and
 * the view-mode buttons. A selection change moves the listener registration to the newly selected
 * plug-in; from then on names travel from plug-in to label through processorChanged, and typed
 * names go back through labelTextChanged. Both check the weak reference selectedPlugin, which is
 * null while a chain or nothing is selected.
 */
#include "ui/shell/topbar/ViewBar.h"
#include "engine/hosting/PluginContainer.h"
#include "ui/plugins/PluginSelection.h"
#include "ui/shell/topbar/StatusBar.h"
#include "ui/shell/topbar/ViewModeBar.h"

ViewBar::ViewBar (DataModule& dataModule)
{
    statusBar = std::make_unique<StatusBar> (dataModule);

    labelSelected = std::make_unique<juce::Label> ("labelSelected", "-");
    labelSelected->setFont (juce::Font (19.0f).withTypefaceStyle ("Regular"));
    labelSelected->setJustificationType (juce::Justification::centredLeft);
    labelSelected->setEditable (false, true, false);
    labelSelected->setColour (juce::Label::textColourId, juce::Colour (0xffffffff));
    labelSelected->setColour (juce::TextEditor::textColourId, juce::Colour (0xffffffff));
    labelSelected->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    labelSelected->addListener (this);

    viewModeBar = std::make_unique<ViewModeBar>();

    addAndMakeVisible (*statusBar);
    addAndMakeVisible (*labelSelected);
    addAndMakeVisible (*viewModeBar);
    // Setting the size runs resized at once, which uses all three children, so they must exist by
    // now.
    setSize (600, 30);
}

ViewBar::~ViewBar()
{
    // Ends the listening first, so a plug-in that outlives the bar does not call into it.
    watch (nullptr);
    statusBar.reset();
    labelSelected.reset();
    viewModeBar.reset();
}

void ViewBar::watch (VrProcessorBase* processor)
{
    // The old plug-in, if it still exists, must lose the listener before the reference to it is
    // overwritten. A null processor just ends the watching.
    if (auto* watched = selectedPlugin.get())
        watched->removeProcessorListener (this);
    selectedPlugin = processor;
    if (processor != nullptr)
        processor->addProcessorListener (this);
}

//==============================================================================
void ViewBar::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* selection = dynamic_cast<PluginSelection*> (source);
    if (selection == nullptr)
        return;

    watch (nullptr);
    auto* first = selection->getFirst();

    if (first == nullptr)
    {
        labelSelected->setText (TRANS ("No selection"), juce::dontSendNotification);
        labelSelected->setEditable (false, false, false);
        return;
    }

    const auto isPlugin = dynamic_cast<PluginContainer*> (first) != nullptr;
    if (isPlugin)
        watch (first);
    // Without dontSendNotification the name shown would come back through labelTextChanged as if
    // it had been typed.
    labelSelected->setText (first->getName(), juce::dontSendNotification);
    labelSelected->setEditable (isPlugin, false, false);
}

void ViewBar::processorChanged (VrProcessorBase* processor)
{
    if (processor != nullptr && processor == selectedPlugin.get())
        labelSelected->setText (processor->getName(), juce::dontSendNotification);
}

void ViewBar::labelTextChanged (juce::Label* label)
{
    if (label != labelSelected.get())
        return;
    if (auto* plugin = selectedPlugin.get())
        plugin->setProcessorName (label->getText(), true);
}

//==============================================================================
void ViewBar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff2a2a2a));
    g.setGradientFill (juce::ColourGradient (juce::Colour (0x9c000000), 0.0f, 0.0f, juce::Colour (0x00000000), 0.0f,
                                             15.0f, false));
    g.fillRect (0, 0, getWidth(), 20);
}

void ViewBar::resized()
{
    const auto w = getWidth(), h = getHeight();
    labelSelected->setBounds (0, 0, labelWidth, 30);
    viewModeBar->setBounds (w - viewModeBarWidth, 0, viewModeBarWidth, h);

    // The status bar takes three quarters of what the label and the buttons
    // leave, at least 400 pixels, right next to the buttons.
    auto a = w - labelWidth - viewModeBarWidth;
    // At a width of 1400, 861 pixels are left; 861 / 4 is 215, so the bar gets 646, from x 435 to
    // 1081. Below a width of 1072 the minimum of 400 applies.
    a = a - a / 4;
    a = juce::jmax (a, minimumStatusBarWidth);
    statusBar->setBounds (viewModeBar->getX() - a, 0, a, h);
}
