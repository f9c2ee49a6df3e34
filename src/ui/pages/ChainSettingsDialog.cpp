#include "ui/pages/ChainSettingsDialog.h"
#include "base/PromptService.h"
#include "ui/pages/ChainSettingsDialogContent.h"

const char* const ChainSettingsDialog::dialogName = "Chain Settings";

bool ChainSettingsDialog::editChainSettings (ChainSettingsData& settings, bool addMode)
{
    ChainSettingsDialogContent content (settings, addMode);
    if (PromptService::get().showDialog (dialogName, content) != 1)
        return false;

    settings = content.getSettings();
    return true;
}
