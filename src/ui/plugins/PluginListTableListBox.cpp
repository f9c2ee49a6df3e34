#include "ui/plugins/PluginListTableListBox.h"

PluginListTableListBox::PluginListTableListBox (PluginManager&) : PlaceholderPanel ("Plugin Manager")
{
    setSize (900, 700);
}
