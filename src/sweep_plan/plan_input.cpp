/*
 * Steps through the plan line by line, keeping count, so that a failure message can name and quote
 * the line the reader stopped at.
 */
#include "sweep_plan/plan_input.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/error_text.h"

namespace pullfile {

bool PlanInput::Open(const char* fileKind) {
  return OpenInputFile(file_, path_, "Could not open %s <%.*s>", fileKind, error_);
}

bool PlanInput::NextLine(std::size_t limit) {
  ended_ = !file_.ReadLine(line_, limit);
  if (!ended_) {
    ++lineNumber_;
    return true;
  }
  line_.text[0] = '\0';
  line_.length = 0;
  return false;
}

bool PlanInput::Malformed() {
  if (expected_ == nullptr) {
    WriteError(error_, "Error reading sweep plan data file <%.*s>", PathText{path_});
    return false;
  }
  constexpr int kShown = 60;
  // Room for two quotes, 60 characters, three dots and the terminator: 66 of 68 bytes.
  char found[kShown + 8] = "the end of the file";
  if (!ended_) {
    const std::size_t length = std::strcspn(text(), "\r\n");
    std::snprintf(found, sizeof found, "\"%.*s%s\"", int(std::min<std::size_t>(length, kShown)),
                  text(), length > std::size_t(kShown) ? "..." : "");
  }
  WriteError(error_, "Error reading sweep plan data file <%.*s>: line %ld: expected %s, found %s",
             PathText{path_}, lineNumber_ + (ended_ ? 1 : 0), expected_, found);
  return false;
}

bool PlanInput::RefuseCount(const ScannedCount& count, const char* what, int most) {
  WriteError(error_, "Error reading sweep plan data file <%.*s>: %s %s, %s %d", PathText{path_},
             count.text, what, count.BoundWord(), count.BoundValue(most));
  return false;
}

// most only words the refusal: 500 with a most of 401 fits 16 bits and returns true, leaving that
// comparison to the caller.
bool PlanInput::ScanCountOrRefuse(const char* text, int16_t* value, const char* what, int most) {
  const ScannedCount count = ScanCount(text, value);
  return count.fits || RefuseCount(count, what, most);
}

}  // namespace pullfile
