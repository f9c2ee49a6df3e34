#include "ui/control/ControllerEditor.h"

ControllerEditor::ControllerEditor (DataModule*, ControllerManager*) : PlaceholderPanel ("Hardware Controllers")
{
}

void ControllerEditor::setMapMode (bool shouldMap)
{
    mapMode = shouldMap;
    setName (mapMode ? "Map Controllers" : "Hardware Controllers");
    repaint();
}
