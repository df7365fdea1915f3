#include <gtest/gtest.h>
#include "core/text.h"
TEST(Text, Placeholder) { EXPECT_EQ(pullfile::CountWords("a b"), 2); }
