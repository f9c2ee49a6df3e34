#include "ui/pages/LiveCueList.h"

LiveCueList::LiveCueList (CueListWindowManager* windows, CueListManager* lists, DataModule* module)
    : PlaceholderPanel ("Live Cue List"), windowManager (windows), cueListManager (lists), dataModule (module)
{
}
