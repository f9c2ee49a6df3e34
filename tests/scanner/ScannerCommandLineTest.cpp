/*
 * Checks in one table how a command line becomes a format index, with -1 when no format name is
 * found.
 */
#include "scanner/NewScannerApplication.h"
#include <gtest/gtest.h>

TEST (ScannerCommandLine, SelectsTheFormatByTheFirstNameFoundInTheWholeLine)
{
    const struct
    {
        const char* commandLine;
        // "scanVST3" also contains "scanVST", so the first row gives 2 only if VST3 is looked for
        // before VST.
        int formatIndex;
    } cases[] = {
        { "childProcessMode scanVST3 quitOnceScanned", 2 },
        { "childProcessMode scanVST quitOnceScanned", 1 },
        { "scanVST childProcessMode", 1 },
        { "childProcessMode scanAudioUnit quitOnceScanned", 0 },
        { "scanAudioUnit scanVST", 1 },     // VST is looked for before Audio Unit
        { "scanVST3 scanAudioUnit", 2 },
        { "xscanVST3x", 2 },                // containment, not separate arguments
        { "childProcessMode scanvst3 quitOnceScanned", -1 }, // case matters
        { "childProcessMode quitOnceScanned", -1 },
        { "", -1 },
    };
    // The quotes keep the empty command line visible in a failure message.
    for (auto& c : cases)
        EXPECT_EQ (NewScannerApplication::formatIndexFromCommandLine (c.commandLine), c.formatIndex)
            << "\"" << c.commandLine << "\"";
}
