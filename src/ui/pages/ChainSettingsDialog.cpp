#include "ui/pages/ChainSettingsDialog.h"
#include "base/PromptService.h"
#include "ui/pages/ChainSettingsComp.h"

const char* const ChainSettingsDialog::dialogName = "Chain Settings";

bool ChainSettingsDialog::editChainSettings (ChainSettingsData& settings, DataModule* dataModule, bool addMode)
{
    auto record = settings;
    ChainSettingsComp content (record, addMode ? dataModule : nullptr, addMode);
    const int result = PromptService::get().showDialog (dialogName, content);

    // OK's change message carries the multi-chain choices into the record;
    // it is delivered here at the latest, before the content goes.
    content.okCancelButtons.dispatchPendingMessages();

    if (result != 1)
        return false;

    settings = record;
    return true;
}
