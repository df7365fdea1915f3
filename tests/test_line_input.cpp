// The line input of a read call: the same line loop over a file and over
// bytes in memory, the title read once and tested per reader's limit, the
// first message of a call standing, and the end of the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/line_input.h"
#include "support/fixture.h"

namespace pullfile {
namespace {

const InputWording kWording = {"test file", "Could not open %s <%.*s>",
                               "Unexpected end of %s <%.*s>"};

std::vector<std::string> AllLines(LineInput& in, std::size_t limit) {
  std::vector<std::string> lines;
  while (in.Next(limit)) lines.emplace_back(in.text(), in.length());
  return lines;
}

TEST(LineInput, MemoryAndFileGiveTheSameLines) {
  std::string text = "Title\r\nCR LF\r\nlone\rCR\n\n" + std::string(5000, 'x') + "\nlast";
  text += std::string(1, '\0') + "after NUL\r";
  const test::TempFile file(text, test::LineEnds::Lf);
  for (std::size_t limit : {std::size_t(7), std::size_t(1001), std::size_t(4096)}) {
    char error[PULLFILE_ERROR_TEXT_SIZE] = "";
    LineInput fromFile(InputSource{file.path()}, kWording, error, limit);
    LineInput fromMemory(InputSource{"memory", text.data(), text.size()}, kWording, error, limit);
    ASSERT_TRUE(fromFile.Open());
    ASSERT_TRUE(fromMemory.Open());
    EXPECT_EQ(fromFile.file().Size(), fromMemory.file().Size());
    EXPECT_EQ(AllLines(fromFile, limit), AllLines(fromMemory, limit)) << limit;
    EXPECT_TRUE(fromMemory.file().AtEnd());
  }
}

TEST(LineInput, TitleTestedAsFarAsEachReaderReadsIt) {
  const std::string title = std::string(600, 't') + " Sweep plan data file\n";
  const std::string text = title + "label\n";
  for (bool inMemory : {false, true}) {
    const test::TempFile file(text, test::LineEnds::Lf);
    char error[PULLFILE_ERROR_TEXT_SIZE] = "";
    InputSource source{file.path()};
    if (inMemory) source = {"memory", text.data(), text.size()};
    LineInput in(source, kWording, error, 500);
    ASSERT_TRUE(in.Open());
    in.ReadTitle();
    EXPECT_TRUE(in.TitleHas("Sweep plan data file", 4096));
    EXPECT_FALSE(in.TitleHas("Sweep plan data file", 500));
    EXPECT_TRUE(in.TitleHas("ttt", 500));
    // A reader with a limit of 500 sees the rest of the title as a line.
    in.StartAfterTitle(500);
    EXPECT_EQ(std::string(in.text()), title.substr(0, 499));
    ASSERT_TRUE(in.Next());
    EXPECT_EQ(std::string(in.text()), title.substr(499));
    // Starting again after the title rewinds the file.
    in.StartAfterTitle(4096);
    EXPECT_EQ(std::string(in.text()), title);
    ASSERT_TRUE(in.Next());
    EXPECT_STREQ(in.text(), "label\n");
  }
}

TEST(LineInput, FirstMessageStandsAndTheEndOfFileKeepsOrEmptiesTheLine) {
  const std::string text = "one\n";
  for (AtEnd atEnd : {AtEnd::kKeepsLine, AtEnd::kEmptiesLine}) {
    char error[PULLFILE_ERROR_TEXT_SIZE] = "";
    LineInput in(InputSource{"mem", text.data(), text.size()}, kWording, error, 100, atEnd);
    ASSERT_TRUE(in.Open());
    ASSERT_TRUE(in.Require());
    EXPECT_FALSE(in.Require());
    EXPECT_STREQ(error, "Unexpected end of test file <mem>");
    EXPECT_STREQ(in.text(), atEnd == AtEnd::kKeepsLine ? "one\n" : "");
    constexpr Message<int> kAnother{"Another failure of %d"};
    EXPECT_FALSE(in.Fail(kAnother, 2));
    EXPECT_STREQ(error, "Unexpected end of test file <mem>");
  }
}

TEST(LineInput, OpeningFailures) {
  char error[PULLFILE_ERROR_TEXT_SIZE] = "";
  LineInput empty(InputSource{""}, kWording, error, 100);
  EXPECT_FALSE(empty.Open());
  EXPECT_STREQ(error, "Filename not specified");
  error[0] = '\0';
  LineInput missing(InputSource{"/nonexistent/x.txt"}, kWording, error, 100);
  EXPECT_FALSE(missing.Open());
  EXPECT_STREQ(error, "Could not open test file </nonexistent/x.txt>");
  // An empty span is an open, empty file.
  LineInput none(InputSource{"mem", "", 0}, kWording, error, 100);
  EXPECT_TRUE(none.Open());
  none.ReadTitle();
  EXPECT_FALSE(none.TitleHas("x", 100));
  EXPECT_FALSE(none.Next());
}

}  // namespace
}  // namespace pullfile
