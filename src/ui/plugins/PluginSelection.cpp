/*
 * Reacts to items entering or leaving the selection; the flag changes first, so the feedback
 * refresh runs with the new state in place.
 */
#include "ui/plugins/PluginSelection.h"
#include "engine/processors/VrProcessorBase.h"

void PluginSelection::itemSelected (VrProcessorBase* processor)
{
    if (processor == nullptr)
        return;
    processor->setSelected (true);
    processor->refreshControlFeedback();
}

void PluginSelection::itemDeselected (VrProcessorBase* processor)
{
    if (processor == nullptr)
        return;
    processor->setSelected (false);
    processor->refreshControlFeedback();
}
