// The bounded line read under every reader.  Bench files carry CR LF line
// ends; a pair arrives as one line feed on every platform and its CR does
// not count toward the limit, a lone CR is data.  The file is read in
// chunks of TextFile::kChunkSize bytes, so a CR LF pair may straddle two
// chunks.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/text_file.h"
#include "support/fixture.h"

namespace pullfile {
namespace {

using test::LineEnds;
using test::TempFile;

// The tests place bytes relative to this size, so they keep hitting the chunk edge if the size
// changes.
constexpr std::size_t kChunk = TextFile::kChunkSize;

// What a Windows text stream and fgets(limit) deliver: CR LF folded into LF
// first, then pieces of at most limit - 1 characters, each ending after a
// line feed where one comes earlier.
std::vector<std::string> ExpectedLines(const std::string& bytes, std::size_t limit) {
  std::string folded;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Only the CR directly before an LF is dropped, so CR CR LF keeps its first CR. The bound
    // check leaves a CR that is the file's last byte in place as data.
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    folded += bytes[i];
  }
  std::vector<std::string> lines;
  std::string piece;
  for (char c : folded) {
    piece += c;
    // With limit 1001 a piece is cut at 1000 characters. If the LF comes just after the cut, it
    // forms a piece of its own. A limit of 1 would never cut here, since a piece holds at least
    // one character when it is tested.
    if (c == '\n' || piece.size() == limit - 1) {
      lines.push_back(piece);
      piece.clear();
    }
  }
  // A file ending in LF leaves nothing over, so no empty last line is expected, and an empty file
  // gives no lines at all.
  if (!piece.empty()) lines.push_back(piece);
  return lines;
}

std::vector<std::string> ReadAll(const char* path, std::size_t limit) {
  TextFile file;
  // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
  // function returns one.
  EXPECT_TRUE(file.Open(path));
  std::vector<std::string> lines;
  LineBuffer line;
  while (file.ReadLine(line, limit)) {
    // Built from the length, not up to the terminator, so that NUL bytes inside a line take part
    // in the comparison.
    lines.emplace_back(line.text, line.length);
    // The terminator follows the characters read, as with fgets.
    EXPECT_EQ(line.text[line.length], '\0');
  }
  EXPECT_TRUE(file.AtEnd());
  return lines;
}

::testing::AssertionResult ReadsAsExpected(const std::string& bytes, std::size_t limit) {
  TempFile file(bytes, LineEnds::Lf);
  const auto got = ReadAll(file.path(), limit);
  const auto want = ExpectedLines(bytes, limit);
  if (got == want) return ::testing::AssertionSuccess();
  // Finds the first differing line. If one list is the start of the other, i ends at the shorter
  // one's size and the message leaves the two lengths out.
  std::size_t i = 0;
  while (i < got.size() && i < want.size() && got[i] == want[i]) ++i;
  return ::testing::AssertionFailure()
         << "limit " << limit << ", " << bytes.size() << " bytes: line " << i << " differs ("
         << got.size() << " lines read, " << want.size() << " expected)"
         << (i < got.size() && i < want.size() ? ", lengths " + std::to_string(got[i].size()) +
                                                     " / " + std::to_string(want[i].size())
                                               : std::string());
}

// A file whose byte `position` is a CR: lines of 'x' up to there, then the
// CR, then `after`, then one more line.
std::string CrAt(std::size_t position, const std::string& after) {
  // Each filler line is 99 bytes. For position 250 the loop stops at 198 bytes and 52 'y' follow,
  // putting the CR at index 250. The loop stops short of position, so the unsigned subtraction
  // below cannot wrap.
  std::string bytes;
  while (bytes.size() + 100 < position) bytes += std::string(97, 'x') + "\r\n";
  bytes += std::string(position - bytes.size(), 'y');
  return bytes + "\r" + after + "tail\r\n";
}

TEST(ReadLine, CrLfFoldedAtEveryPositionAroundTheChunkEdge) {
  // The range puts the CR on both sides of the edge. At kChunk - 1 it is the last byte of the
  // first chunk and the byte after it opens the second.
  for (std::size_t position = kChunk - 3; position <= kChunk + 2; ++position) {
    for (const char* after : {"\n", "z", "\r\n", "\n\r\n"}) {
      // The lines made by CrAt stay far below 1000 characters, so neither limit cuts one and a
      // difference points to the folding.
      for (std::size_t limit : {1001u, 4096u}) {
        EXPECT_TRUE(ReadsAsExpected(CrAt(position, after), limit))
            << "CR at " << position << " before '" << after << "'";
      }
    }
  }
}

TEST(ReadLine, CrAtTheChunksLastByteBeforeItsLineFeed) {
  const std::string bytes = CrAt(kChunk - 1, "\n");
  TempFile file(bytes, LineEnds::Lf);
  TextFile text;
  ASSERT_TRUE(text.Open(file.path()));
  LineBuffer line;
  std::string last;
  while (text.ReadLine(line, 1001)) {
    const std::string current(line.text, line.length);
    EXPECT_EQ(current.find('\r'), std::string::npos) << "a CR of a CR LF pair came through";
    // Stops before last is overwritten, so it still holds the line of 'y' that ended at the chunk
    // edge.
    if (current == "tail\n") break;
    last = current;
  }
  EXPECT_EQ(last.back(), '\n');
  // The first character other than 'y' must be the closing LF. A CR left in front of it would be
  // found one place earlier.
  EXPECT_EQ(last.find_first_not_of('y'), last.size() - 1);
}

TEST(ReadLine, RandomBytesAgainstTheTextStreamModel) {
  // The fixed seed gives the same engine output on each run, so a failing round can be repeated.
  std::mt19937 rng(5142011);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '\x1a', ' '};
  std::uniform_int_distribution<int> pick(0, int(sizeof alphabet) - 1);
  std::uniform_int_distribution<std::size_t> size(0, 3 * kChunk);
  for (int round = 0; round < 12; ++round) {
    std::string bytes(size(rng), 'a');
    for (char& c : bytes) c = alphabet[pick(rng)];
    // Limit 2 delivers one character per piece, which sets a piece boundary next to each CR and
    // LF.
    for (std::size_t limit : {2u, 3u, 255u, 1001u, 4047u, 4096u}) {
      EXPECT_TRUE(ReadsAsExpected(bytes, limit)) << "round " << round;
    }
  }
}

TEST(ReadLine, LongLineArrivesInPieces) {
  TempFile file(std::string(1500, 'a') + "\nnext\n");  // CR LF line ends
  TextFile text;
  ASSERT_TRUE(text.Open(file.path()));
  LineBuffer line;
  ASSERT_TRUE(text.ReadLine(line, 1001));
  EXPECT_EQ(std::string(line.text, line.length), std::string(1000, 'a'));
  ASSERT_TRUE(text.ReadLine(line, 1001));
  // The rest of a cut line comes from the next call, and only this last piece carries the LF.
  EXPECT_EQ(std::string(line.text, line.length), std::string(500, 'a') + "\n");
  ASSERT_TRUE(text.ReadLine(line, 1001));
  EXPECT_STREQ(line.c_str(), "next\n");
}

TEST(ReadLine, CrOfTheLineEndDoesNotCountTowardTheLimit) {
  struct Case {
    std::size_t characters;
    std::vector<std::string> lines;
  };
  // 999 characters and the LF fill the 1000 exactly. Were the CR counted, that row would split
  // before its LF.
  const Case cases[] = {
      {999, {std::string(999, 'a') + "\n", "b\n"}},
      {1000, {std::string(1000, 'a'), "\n", "b\n"}},
      {1001, {std::string(1000, 'a'), "a\n", "b\n"}},
  };
  for (const Case& c : cases) {
    TempFile file(std::string(c.characters, 'a') + "\nb\n");  // CR LF
    EXPECT_EQ(ReadAll(file.path(), 1001), c.lines) << c.characters;
  }
}

TEST(ReadLine, LoneCrIsDataAndCrCrLfKeepsOneCr) {
  // The CR after "a" does not end the line, and the final "d\r" has no LF to pair with.
  TempFile file(std::string("a\rb\r\nc\r\r\nd\r"), LineEnds::Lf);
  const std::vector<std::string> expected = {"a\rb\n", "c\r\n", "d\r"};
  EXPECT_EQ(ReadAll(file.path(), 1001), expected);
}

TEST(ReadLine, LastLineWithoutLineEnd) {
  TempFile file("first\nlast", LineEnds::CrLf);
  const std::vector<std::string> expected = {"first\n", "last"};
  EXPECT_EQ(ReadAll(file.path(), 1001), expected);
}

TEST(ReadLine, EndOfFileLeavesTheBufferAsItWas) {
  TempFile file("only line\n");
  TextFile text;
  ASSERT_TRUE(text.Open(file.path()));
  LineBuffer line;
  ASSERT_TRUE(text.ReadLine(line, 1001));
  // Taking the last line does not yet report the end; the read that finds nothing more does, as
  // with feof.
  EXPECT_FALSE(text.AtEnd());
  EXPECT_FALSE(text.ReadLine(line, 1001));
  EXPECT_TRUE(text.AtEnd());
  EXPECT_STREQ(line.c_str(), "only line\n");
  // Nine characters and the LF; the CR written to the file is not counted.
  EXPECT_EQ(line.length, 10u);
  EXPECT_FALSE(text.ReadLine(line, 1001));  // and again
  EXPECT_STREQ(line.c_str(), "only line\n");
}

TEST(ReadLine, EmptyFile) {
  TempFile file("");
  TextFile text;
  ASSERT_TRUE(text.Open(file.path()));
  EXPECT_EQ(text.Size(), 0u);
  LineBuffer line;
  // Known contents show that a failing first read leaves both text and length alone.
  std::strcpy(line.text, "stale");
  line.length = 5;
  EXPECT_FALSE(text.ReadLine(line, 255));
  EXPECT_STREQ(line.c_str(), "stale");
  EXPECT_EQ(line.length, 5u);
}

TEST(ReadLine, NulAndSubstituteBytesAreData) {
  // The explicit length 13 is needed because the constructor would otherwise stop at the NUL. The
  // literal is split after \x1a since the hex escape would also take in the "c".
  const std::string bytes(
      "a\0b\x1a"
      "c\r\n\x1a\r\nend",
      13);
  TempFile file(bytes, LineEnds::Lf);
  const std::vector<std::string> expected = {std::string("a\0b\x1a"
                                                         "c\n",
                                                         6),
                                             "\x1a\n", "end"};
  EXPECT_EQ(ReadAll(file.path(), 1001), expected);
  TextFile text;
  ASSERT_TRUE(text.Open(file.path()));
  LineBuffer line;
  ASSERT_TRUE(text.ReadLine(line, 1001));
  EXPECT_TRUE(std::string(line.c_str()) == "a");  // string functions stop at the NUL
  // Size counts the bytes in the file, including the CRs that reading drops.
  EXPECT_EQ(text.Size(), bytes.size());
}

TEST(ReadLine, CommentTest) {
  struct Case {
    const char* text;
    bool comment;
  };
  // The mark counts in the first column only, and an empty text is a comment while a bare line end
  // is not.
  const Case cases[] = {{"! note\n", true}, {"\n", false}, {"", true}, {" !\n", false}};
  for (const Case& c : cases) {
    LineBuffer line;
    std::strcpy(line.text, c.text);
    EXPECT_EQ(line.IsComment(), c.comment) << c.text;
  }
}

TEST(TextFile, OpenFailsForAMissingFileAndReadsNothing) {
  TextFile text;
  EXPECT_FALSE(text.Open("/nonexistent/dir/file.txt"));
  EXPECT_FALSE(text.IsOpen());
  LineBuffer line;
  // Reading without an open file reports no line, just as at the end of a file.
  EXPECT_FALSE(text.ReadLine(line, 1001));
}

TEST(TextFile, LimitAboveTheBufferIsHeldToIt) {
  TempFile file(std::string(5000, 'q') + "\n");
  const auto lines = ReadAll(file.path(), 100000);
  ASSERT_EQ(lines.size(), 2u);
  // One place of the buffer is kept for the terminator, and the rest of the 5000 characters
  // arrives as the second piece.
  EXPECT_EQ(lines[0].size(), LineBuffer::kCapacity - 1);
}

}  // namespace
}  // namespace pullfile
