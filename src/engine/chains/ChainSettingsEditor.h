#pragma once

#include "engine/chains/ChainSettingsData.h"

class ProcessorHost;

/** Asks the user for a chain's settings: for new chains (adding chains) and
    for an existing chain (the chain menu's "Settings").  The user interface
    provides the dialog and hands it to the chain manager, which never builds
    a view itself.  Message thread only. */
class ChainSettingsEditor
{
public:
    virtual ~ChainSettingsEditor() = default;

    /** Shows the settings for editing; addMode asks for new chains (their
        number, time-align group and the hardware channels of the first one,
        chosen from the data module's audio interface).  Returns true and
        the edited settings when the user confirms; false, with settings
        unchanged, when cancelled. */
    virtual bool editChainSettings (ChainSettingsData& settings, ProcessorHost* host, bool addMode) = 0;
};
