#pragma once

#include "ui/look/PlaceholderPanel.h"

class DataModule;

/** The content of the "Transport & Tempo" dock panel.  For now a named panel. */
class TransportPanel : public PlaceholderPanel
{
public:
    TransportPanel (DataModule* dataModule);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TransportPanel)
};
