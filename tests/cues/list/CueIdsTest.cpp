#include "cues/list/CueIds.h"
#include <gtest/gtest.h>

// Stored projects depend on these texts letter for letter.
TEST (CueIds, EachConstantIsNamedAfterItsText)
{
    EXPECT_EQ (CueIds::CueGroupSubItems.toString(), "CueGroupSubItems");
}
