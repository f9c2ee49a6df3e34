#include "ui/options/ProgramOptionsWindow.h"

ProgramOptionsWindow::ProgramOptionsWindow (DataModule*) : PlaceholderPanel ("Program Options")
{
    setSize (600, 400);
}
