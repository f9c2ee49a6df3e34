#include "support/TestDisplayPool.h"
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <vector>

void TestDisplayPool::takeOne()
{
    const char* names = std::getenv ("VELARION_TEST_DISPLAYS");
    if (names == nullptr)
        return;

    std::vector<std::string> displays;
    std::istringstream words (names);
    for (std::string word; words >> word;)
        if (word.size() > 1 && word[0] == ':' && word.find_first_not_of ("0123456789", 1) == std::string::npos)
            displays.push_back (word);
    if (displays.empty())
        return;

    const auto started = std::chrono::steady_clock::now();
    bool said = false;

    for (;;)
    {
        for (const auto& display : displays)
        {
            const auto path = "/tmp/velarion-test-display-" + std::to_string (getuid()) + "-" + display.substr (1) + ".lock";
            // Kept open (closed on exec) until the program ends.
            const int file = open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (file < 0)
                continue;
            if (flock (file, LOCK_EX | LOCK_NB) == 0)
            {
                setenv ("DISPLAY", display.c_str(), 1);
                return;
            }
            close (file);
        }

        if (! said && std::chrono::steady_clock::now() - started > std::chrono::seconds (30))
        {
            std::fprintf (stderr, "waiting for a free test display among \"%s\" (all taken for 30 s)\n", names);
            said = true;
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    }
}
