#include "sweep_plan/plan_input.h"

#include "core/error_text.h"

namespace pullfile {

bool PlanInput::Open(const char* fileKind) {
  return OpenInputFile(file_, path_, "Could not open %s <%.*s>", fileKind, error_);
}

bool PlanInput::NextLine(std::size_t limit) {
  if (file_.ReadLine(line_, limit)) return true;
  line_.text[0] = '\0';
  line_.length = 0;
  return false;
}

bool PlanInput::Malformed() {
  WriteError(error_, "Error reading sweep plan data file <%.*s>", PathText{path_});
  return false;
}

}  // namespace pullfile
