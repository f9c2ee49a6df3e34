#include "library/plugins/thumbnailDbAccess.h"

thumbnailDbAccess::thumbnailDbAccess() : juce::Thread ("PluginDbThread") {}

thumbnailDbAccess::~thumbnailDbAccess()
{
    // The work checks threadShouldExit between requests, so it ends well
    // within this time.
    stopThread (4000);
}

void thumbnailDbAccess::run() {}
