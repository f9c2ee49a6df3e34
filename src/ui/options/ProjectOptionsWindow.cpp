#include "ui/options/ProjectOptionsWindow.h"

ProjectOptionsWindow::ProjectOptionsWindow (VrProject*, DataModule*) : PlaceholderPanel ("Project Options")
{
    setSize (600, 400);
}
