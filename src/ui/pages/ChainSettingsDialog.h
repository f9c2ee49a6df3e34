#pragma once

#include "engine/chains/ChainSettingsEditor.h"

/** The "Chain Settings" dialog of the chain manager: shows a
    ChainSettingsDialogContent through the prompt service and reads the
    settings back when it is confirmed (modal result 1). */
class ChainSettingsDialog : public ChainSettingsEditor
{
public:
    /** The name the prompt service knows the dialog by. */
    static const char* const dialogName;

    bool editChainSettings (ChainSettingsData& settings, bool addMode) override;
};
