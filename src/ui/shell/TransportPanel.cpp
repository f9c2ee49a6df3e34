#include "ui/shell/TransportPanel.h"

TransportPanel::TransportPanel (DataModule*) : PlaceholderPanel ("Transport & Tempo")
{
    setSize (222, 120);
}
