/*
 * Shows the graph canvas in a scrolling viewport below a strip with two zoom buttons. The
 * constructor nests the graph view in the container and the container in the viewport, and
 * resized() places viewport and buttons. The buttons send commands to the command manager and do
 * no zooming here.
 */
#include "ui/pages/WireView.h"

#include "library/DataModule.h"
#include "look/ColourPalette.h"
#include "look/EmbeddedImages.h"
#include "ui/commands/CommandIDs.h"
#include "ui/commands/CommandManager.h"

WireView::WireView (DataModule* module, PluginWindowManager* windowManager)
    : dataModule (module),
      graphView (module, module != nullptr ? module->getRouter() : nullptr, windowManager)
{
    setName ("WireView");
    setOpaque (true);

    container.addAndMakeVisible (graphView);
    // The viewport scrolls over the container, so the container needs the graph view's size.
    const auto bounds = graphView.getBoundsInParent();
    container.setSize (bounds.getWidth(), bounds.getHeight());
    viewport.setViewedComponent (&container, false);
    addAndMakeVisible (viewport);

    const std::pair<IconButton*, const EmbeddedImage*> buttons[] = {
        { &zoomInButton, &EmbeddedImages::ZoomPlus },
        { &zoomOutButton, &EmbeddedImages::ZoomMinus },
    };
    for (const auto& [button, image] : buttons)
    {
        const auto drawable = image->createDrawable();
        button->setImages (drawable.get(), nullptr, nullptr);
        button->setComponentID (button->getName());
        addAndMakeVisible (button);
    }

    // The command's description, with its key, replaces the first tooltip as
    // soon as the command manager can describe the command.
    zoomInButton.setTooltip (TRANS ("Zoom In"));
    zoomInButton.setCommandToTrigger (&CommandManager::get(), CommandIDs::zoomInWireView, true);
    zoomOutButton.setCommandToTrigger (&CommandManager::get(), CommandIDs::zoomOutWireView, true);
}

WireView::~WireView()
{
    // Members die in reverse order, the container before the viewport, so the viewport lets go of
    // it first.
    viewport.setViewedComponent (nullptr, false);
}

void WireView::paint (juce::Graphics& g)
{
    // The component is opaque, so it must fill its whole area itself.
    g.fillAll (colourRowDark);
}

void WireView::resized()
{
    // At width 800 the buttons start at x 752 and 776.
    zoomInButton.setBounds (getWidth() - 2 * buttonSize, 0, buttonSize, buttonSize);
    zoomOutButton.setBounds (getWidth() - buttonSize, 0, buttonSize, buttonSize);
    viewport.setBounds (0, buttonSize, getWidth(), getHeight() - buttonSize);
}
