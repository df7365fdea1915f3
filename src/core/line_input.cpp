/*
 * Feeds one read call its lines, from disk or memory, and turns a missing line or an oversized
 * count into a message and a false return. Open comes first; ReadTitle, TitleHas and
 * StartAfterTitle then let the title be tested under several limits before reading goes on with
 * Next. The line number and end flag that Next keeps are what FailAtEnd reports.
 */
#include "core/line_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/text.h"

namespace pullfile {

bool LineInput::Open() {
  if (source_.bytes != nullptr) {
    file_.OpenMemory(source_.bytes, source_.size);
  } else if (source_.path[0] == '\0') {
    return Fail(message::kFilenameNotSpecified);
  } else if (!file_.Open(source_.path)) {
    return FailOfKind(wording_.cannotOpen);
  }
  budget_ = AllocationBudget(file_.Size());
  return true;
}

void LineInput::ReadTitle() {
  // An empty file leaves the title empty, which is no title either.
  afterWholeTitle_ = true;
  if (!file_.ReadLine(title_, LineBuffer::kCapacity)) title_ = LineBuffer{};
}

bool LineInput::TitleHas(const char* keyword, std::size_t limit) const {
  if (title_.length < limit) return Contains(title_.c_str(), keyword);
  // With limit 8 a title of 7 characters is tested whole, a longer one by its first 7. The limit
  // must be at least 1.
  LineBuffer cut;
  std::memcpy(cut.text, title_.text, limit - 1);
  cut.text[limit - 1] = '\0';
  return Contains(cut.c_str(), keyword);
}

void LineInput::StartAfterTitle(std::size_t limit) {
  lineNumber_ = 1;
  // The file still stands right after the title, so a title that fits needs no second read.
  if (afterWholeTitle_ && title_.length < limit) {
    line_ = title_;
    return;
  }
  // The title was cut at this limit, or lines after it were read since.
  afterWholeTitle_ = false;
  line_ = LineBuffer{};
  if (file_.Rewind()) (void)file_.ReadLine(line_, limit);
}

bool LineInput::Next(std::size_t limit) {
  afterWholeTitle_ = false;
  ended_ = !file_.ReadLine(line_, limit);
  if (!ended_) {
    ++lineNumber_;
    return true;
  }
  if (atEnd_ == AtEnd::kEmptiesLine) {
    line_.text[0] = '\0';
    line_.length = 0;
  }
  return false;
}

bool LineInput::FailAtEnd() {
  if (expected_ == nullptr) return FailOfKind(wording_.endOfFile);
  constexpr int kShown = 60;
  // Room for 60 characters, two quotes, three dots and the terminator: 66 of 68 bytes.
  char found[kShown + 8] = "the end of the file";
  if (!ended_) {
    const std::size_t length = std::strcspn(text(), "\r\n");
    std::snprintf(found, sizeof found, "\"%.*s%s\"", int(std::min<std::size_t>(length, kShown)),
                  text(), length > std::size_t(kShown) ? "..." : "");
  }
  return Fail(message::kExpectedLine, wording_.kind, PathText{source_.path},
              lineNumber_ + (ended_ ? 1 : 0), expected_, found);
}

bool LineInput::RefuseCount(const ScannedCount& count, const char* what, int most) {
  return Fail(message::kCountBeyondField, wording_.kind, PathText{source_.path}, count.text, what,
              count.BoundWord(), count.BoundValue(most));
}

bool LineInput::ScanCountOrRefuse(const char* text, int16_t* value, const char* what, int most) {
  // The bound most only enters the message; a tighter limit is the caller's to test.
  const ScannedCount count = ScanCount(text, value);
  return count.fits || RefuseCount(count, what, most);
}

bool LineInput::RequireCountAfter(char separator, int16_t* value, const char* what, int most,
                                  const PathMessage* missing) {
  const char* count = After(text(), separator);
  if (count == nullptr) return missing != nullptr ? FailNaming(*missing) : FailAtEnd();
  return ScanCountOrRefuse(count, value, what, most);
}

bool LineInput::SkipComments() {
  do {
    if (!Next()) return false;
  } while (line_.IsComment());
  return true;
}

bool LineInput::RequireLineWith(const char* keyword) {
  // The current line is not tested; the search starts with the next.
  do {
    if (!Require()) return false;
  } while (!Contains(text(), keyword));
  return true;
}

}  // namespace pullfile
