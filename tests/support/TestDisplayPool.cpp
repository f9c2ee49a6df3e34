/*
 * Picks the well-formed display names out of the environment variable, locks one through
 * TestHelpers::lockOneOf and sets DISPLAY to it.
 */
#include "support/TestDisplayPool.h"
#include "support/TestHelpers.h"
#include <cstdlib>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

void TestDisplayPool::takeOne()
{
    const char* names = std::getenv ("VELARION_TEST_DISPLAYS");
    if (names == nullptr)
        return;

    std::vector<std::string> displays;
    std::istringstream words (names);
    // Keeps a colon followed by digits alone: ":3" passes, while ":" and ":3.0" are dropped.
    for (std::string word; words >> word;)
        if (word.size() > 1 && word[0] == ':' && word.find_first_not_of ("0123456789", 1) == std::string::npos)
            displays.push_back (word);
    if (displays.empty())
        return;

    std::vector<std::string> paths;
    // Same order as displays, so the index put in taken fits both lists.
    for (const auto& display : displays)
        paths.push_back ("/tmp/velarion-test-display-" + std::to_string (getuid()) + "-" + display.substr (1) + ".lock");

    // Kept open (closed on exec) until the program ends.
    size_t taken = 0;
    if (TestHelpers::lockOneOf (paths, std::string ("a free test display among \"") + names + "\"", &taken) >= 0)
        setenv ("DISPLAY", displays[taken].c_str(), 1);
}
