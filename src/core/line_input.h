// The line input of one read call: the open file (on disk or in memory),
// its current line, the path and the file kind that messages name, the
// call's message policy and its allocation budget.  Every reader is a
// script of its own layout's lines over this object.
#pragma once

#include <cstddef>

#include "core/error_text.h"
#include "core/memory.h"
#include "core/messages.h"
#include "core/scan.h"
#include "core/text_file.h"

namespace pullfile {

// Where the bytes of a read come from: the file at path, or, when bytes
// is given, size bytes in memory (path then only names them in messages).
struct InputSource {
  const char* path = "";
  const char* bytes = nullptr;
  std::size_t size = 0;
};

// How a file kind words the failures of the line input: each format takes
// the kind ("%s") and then the path ("%.*s").
struct InputWording {
  const char* kind;        // "swept power file"
  KindMessage cannotOpen;  // "Could not open %s <%.*s>"
  KindMessage endOfFile;   // a line the layout needs is missing
};

// What a read at the end of the file leaves as the current line.
enum class AtEnd { kKeepsLine, kEmptiesLine };

class LineInput {
 public:
  LineInput(const InputSource& source, const InputWording& wording, char* errorText,
            std::size_t lineLimit, AtEnd atEnd = AtEnd::kKeepsLine)
      : source_(source),
        wording_(wording),
        error_(errorText),
        lineLimit_(lineLimit),
        atEnd_(atEnd) {}
  LineInput(const LineInput&) = delete;
  LineInput& operator=(const LineInput&) = delete;

  // The limit of Next() and Require() from now on (at most
  // LineBuffer::kCapacity).
  void SetLineLimit(std::size_t limit) { lineLimit_ = limit; }

  // "Filename not specified" for an empty path, the kind's cannotOpen
  // message when the file cannot be opened.  The budget follows the size.
  [[nodiscard]] bool Open();

  // The title line: read once, whole, and tested for each kind's keyword
  // as far as that kind's reader would read it (limit - 1 characters).
  void ReadTitle();
  [[nodiscard]] bool TitleHas(const char* keyword, std::size_t limit) const;
  // Makes the title, as read with limit, the current line, with the file
  // just after it (a title longer than the limit continues as the next
  // line, as it would had the reader read it itself).
  void StartAfterTitle(std::size_t limit);

  // The next line (at most limit - 1 characters); false at the end of the
  // file, which keeps or empties the current line by the input's policy.
  [[nodiscard]] bool Next() { return Next(lineLimit_); }
  [[nodiscard]] bool Next(std::size_t limit);
  // A line the layout needs: at the end of the file, the end message.
  [[nodiscard]] bool Require() { return Require(lineLimit_); }
  [[nodiscard]] bool Require(std::size_t limit) { return Next(limit) || FailAtEnd(); }
  // Reads lines while they are comments ("!" or empty text); false at the
  // end of the file.
  [[nodiscard]] bool SkipComments();
  // Reads lines up to and including the first that contains keyword; the
  // end message when the file ends before.
  [[nodiscard]] bool RequireLineWith(const char* keyword);

  // Messages: the first failure of a call writes its message, and that
  // message stands.  Each returns false.
  template <class... Args>
  bool Fail(const Message<Args...>& message, const std::type_identity_t<Args>&... args) {
    if (error_[0] == '\0') WriteError(error_, message, args...);
    return false;
  }
  // A message whose only argument is the path.
  bool FailNaming(const PathMessage& message) { return Fail(message, PathText{source_.path}); }
  // A message of the kind and then the path.
  bool FailOfKind(const KindMessage& message) {
    return Fail(message, wording_.kind, PathText{source_.path});
  }
  // The end message; after Expect(), with the line number, the line the
  // reader needed and what it found: '...: line 13: expected the swept
  // tuner line, found "Max Compression: 3.0"' (or "found the end of the
  // file").
  bool FailAtEnd();
  // Names the line the reader needs next, for FailAtEnd().
  void Expect(const char* line) { expected_ = line; }

  // A count written beyond its 16-bit field: "Error reading <kind>
  // <path>: 70000 points, at most 101"; always false.
  bool RefuseCount(const ScannedCount& count, const char* what, int most = INT16_MAX);
  // ScanCount into *value (the count "after = or ,", after a keyword or at
  // a position), refused as above when it does not fit.
  [[nodiscard]] bool ScanCountOrRefuse(const char* text, int16_t* value, const char* what,
                                       int most = INT16_MAX);
  // The count after the first separator ("Frequencies = 2", "Swept I_out,
  // 3") of the current line into *value, refused as above.  Without the
  // separator: missing (a format whose only argument is the path) when
  // given, the end message otherwise.
  [[nodiscard]] bool RequireCountAfter(char separator, int16_t* value, const char* what,
                                       int most = INT16_MAX, const PathMessage* missing = nullptr);

  const char* text() const { return line_.c_str(); }
  const LineBuffer& line() const { return line_; }
  std::size_t length() const { return line_.length; }
  const char* path() const { return source_.path; }
  const char* kind() const { return wording_.kind; }
  char* errorText() const { return error_; }
  TextFile& file() { return file_; }
  AllocationBudget& budget() { return budget_; }

 private:
  InputSource source_;
  InputWording wording_;
  char* error_;
  std::size_t lineLimit_;
  AtEnd atEnd_;
  TextFile file_;
  LineBuffer line_;
  LineBuffer title_;
  bool afterWholeTitle_ = false;
  const char* expected_ = nullptr;
  long lineNumber_ = 0;  // of the current line
  bool ended_ = false;   // the last read met the end of the file
  AllocationBudget budget_{0};
};

}  // namespace pullfile
