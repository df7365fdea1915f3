// The size of a file beyond 4 GiB, which bounds what the file may make the
// library allocate, measured right on every system (a Windows long, in which
// ftell answers, has 32 bits).  The file is a short text extended to 5 GiB
// without writing the rest: sparse where the file system allows it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <system_error>

#include "core/text_file.h"
#include "support/fixture.h"

namespace pullfile {
namespace {

TEST(LargeFile, SizeBeyond4GiBIsMeasuredWhole) {
  const test::TempFile file("Load Pull data file\n");
  constexpr std::uint64_t kSize = (std::uint64_t(5) << 30) + 3;
  std::error_code error;
  std::filesystem::resize_file(file.path(), kSize, error);
  if (error) GTEST_SKIP() << "no room for a 5 GiB file: " << error.message();
  TextFile text;
  ASSERT_TRUE(text.Open(file.path()));
  EXPECT_EQ(text.Size(), kSize);
  LineBuffer line;
  ASSERT_TRUE(text.ReadLine(line, 256));
  EXPECT_STREQ(line.c_str(), "Load Pull data file\n");
}

}  // namespace
}  // namespace pullfile
