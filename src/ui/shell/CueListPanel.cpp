#include "ui/shell/CueListPanel.h"

CueListPanel::CueListPanel (DataModule*, CueListWindowManager*) : PlaceholderPanel ("Cue Lists")
{
    setSize (200, 200);
}
