/*
 * Defines the shared pointers; each is null until assigned elsewhere.
 */
#include "ui/shell/AppGlobals.h"

SpecialLooks* specialLooks = nullptr;
MeterUpdater* meterUpdater = nullptr;
ApplicationWindow* mainWindow = nullptr;
juce::FileLogger* debugLogger = nullptr;
