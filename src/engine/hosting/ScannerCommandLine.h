#pragma once

/** What passes between Velarion and its plug-in scanner Tamblin for a run
    on listed files, besides the known list itself: the argument added to
    Tamblin's command line, and the file in the application-support folder
    that names the files, one path a line.  Velarion writes both
    (PluginScan), Tamblin reads them (ScanMaster). */
class ScannerCommandLine
{
public:
    /** Added to Tamblin's arguments for a run on listed files. */
    static constexpr const char* scanListedFilesArgument = "scanFiles";

    /** The files of such a run. */
    static constexpr const char* scanFileListName = "ScanFileList.txt";
};
