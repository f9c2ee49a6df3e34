#pragma once

/** What the keys and mouse buttons held right now ask of a click: the
    engine's mute and patch calls take these as plain flags, and the user
    interface reads them at the click.  Message thread only. */
class HeldModifiers
{
public:
    /** The command key or the right mouse button: a MIDI mute that mutes
        the others too. */
    static bool exclusiveMute();

    /** The shift or command key: a patch chosen from a menu is added to the
        connections already there instead of replacing a single one. */
    static bool addingPatch();
};
