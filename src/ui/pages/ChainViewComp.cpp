#include "ui/pages/ChainViewComp.h"

ChainViewComp::ChainViewComp (DataModule* module, ChainManager* chains, PluginWindowManager* windows)
    : PlaceholderPanel ("Chains"), dataModule (module), chainManager (chains), windowManager (windows)
{
}
