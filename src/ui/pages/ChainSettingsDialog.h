#pragma once

#include "engine/chains/ChainSettingsEditor.h"

/** The "Chain Settings" dialog of the chain manager: shows a
    ChainSettingsComp on a copy of the settings through the prompt service
    and hands the copy back only when it is confirmed (modal result 1). */
class ChainSettingsDialog : public ChainSettingsEditor
{
public:
    /** The name the prompt service knows the dialog by (its title). */
    static const char* const dialogName;

    bool editChainSettings (ChainSettingsData& settings, ProcessorHost* host, bool addMode) override;
};
