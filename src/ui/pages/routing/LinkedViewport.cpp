/*
 * Keeps viewports scrolling in step through change messages. A move broadcasts a change, and each
 * listening viewport copies x, y or both from its sources. The sources are held by safe pointers,
 * so one may be deleted first.
 */
#include "ui/pages/routing/LinkedViewport.h"

LinkedViewport::LinkedViewport (const juce::String& name) : juce::Viewport (name)
{
}

LinkedViewport::~LinkedViewport()
{
    // Unregisters from the sources, which may outlive this listener.
    setSources (nullptr, nullptr);
}

void LinkedViewport::setSources (LinkedViewport* horizontal, LinkedViewport* vertical)
{
    for (auto* old : { horizontalSource.getComponent(), verticalSource.getComponent() })
        if (old != nullptr)
            old->removeChangeListener (this);

    horizontalSource = horizontal;
    verticalSource = vertical;

    for (auto* source : { horizontal, vertical })
        if (source != nullptr)
            source->addChangeListener (this);
}

void LinkedViewport::visibleAreaChanged (const juce::Rectangle<int>&)
{
    sendChangeMessage();
}

void LinkedViewport::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto position = getViewPosition();
    // Two separate tests, because one viewport may be both sources; an axis whose source did not
    // report keeps its value.
    if (source == horizontalSource.getComponent())
        position.x = horizontalSource->getViewPositionX();
    if (source == verticalSource.getComponent())
        position.y = verticalSource->getViewPositionY();

    if (position != getViewPosition())
        setViewPosition (position);
}
