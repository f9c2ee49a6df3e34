/*
 * Fills the tool bar from its factory and empties it again while the factory member still exists.
 */
#include "ui/cues/CuelistToolbar.h"

CuelistToolbar::CuelistToolbar()
{
    addDefaultItems (factory);
}

CuelistToolbar::~CuelistToolbar()
{
    clear();
}
