#include "cues/CueAction.h"

CueAction::CueAction (int typeId) : Cue (typeId) {}

CueAction::~CueAction() = default;
