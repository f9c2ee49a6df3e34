#pragma once

/** Marks a function that runs in every audio block.

    The compiler places such functions together, away from the rest of the
    program's code, so that the host's share of a block's code lies in a few
    consecutive cache lines.  Spread over the program, the host's code and the
    plug-ins' code landed in the same instruction cache sets often enough to
    evict each other in every block (eight ways per set on the machines we
    play on), which cost more than the host's own instructions. */
#if defined(__GNUC__)
 #define VR_HOT_PATH __attribute__ ((hot))
#else
 #define VR_HOT_PATH
#endif
