#include "ui/pages/ChainSettingsDialog.h"
#include "base/PromptService.h"
#include "library/DataModule.h"
#include "ui/pages/ChainSettingsComp.h"

const char* const ChainSettingsDialog::dialogName = "Chain Settings";

bool ChainSettingsDialog::editChainSettings (ChainSettingsData& settings, ProcessorHost* host, bool addMode)
{
    auto record = settings;
    ChainSettingsComp content (record, addMode ? DataModule::fromHost (host) : nullptr, addMode);
    const int result = PromptService::get().showDialog (dialogName, content);

    // OK's change message carries the multi-chain choices into the record;
    // it is delivered here at the latest, before the content goes.
    content.okCancelButtons.dispatchPendingMessages();

    if (result != 1)
        return false;

    settings = record;
    return true;
}
