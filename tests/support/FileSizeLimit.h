#pragma once

#include <csignal>
#include <cstddef>
#include <sys/resource.h>

/** A limit on the size of the files this process writes, standing in for a
    disk that fills up: a write across it stops short and the next one fails
    with EFBIG.  SIGXFSZ, which would end the process, is ignored meanwhile. */
struct FileSizeLimit
{
    explicit FileSizeLimit (size_t bytes)
    {
        ::getrlimit (RLIMIT_FSIZE, &before);
        handler = ::signal (SIGXFSZ, SIG_IGN);
        auto limited = before;
        limited.rlim_cur = (rlim_t) bytes;
        isSet = ::setrlimit (RLIMIT_FSIZE, &limited) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit (RLIMIT_FSIZE, &before);
        ::signal (SIGXFSZ, handler);
    }

    rlimit before {};
    void (*handler) (int) = nullptr;
    bool isSet = false;
};
