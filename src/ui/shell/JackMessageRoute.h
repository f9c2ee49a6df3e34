#pragma once

/** The JACK client library writes its errors and notes to standard error:
    a block of lines at every start without a running server, when the audio
    device types look for one.  Installed before the devices are scanned, this
    sends them to the debug log instead (dropped while it is not running).
    The library is the one JUCE loads at run time; without it nothing
    happens. */
namespace JackMessageRoute
{
void install();
} // namespace JackMessageRoute
