// The user block: the quantities a bench operator adds to the data lines.
// Every layout writes it after its header, in one of two shapes:
//
//   keyword lines    "User 3" / "User params = 3" / "User = 3" (a count
//                    line), "User names: Vd Id Tcase", "User units: V mA C",
//                    each recognised by its keyword and each optional
//   fixed lines      "User 2", then, with a count of at least 1, a names
//                    line and a units line whose words follow a ":"
//
// Where the layouts differ inside the block, the difference is a rule.
#pragma once

#include <cstddef>

#include "core/line_input.h"
#include "pullfile/pullfile.h"

namespace pullfile {

// Where the count line gives the count.
enum class CountRule {
  kWord,          // 'User 3': the integer right after "User"
  kParamsOrWord,  // 'User params = 3', else as kWord
  kEquals,        // 'User = 3', 'User params = 3': after the first "="
};

// Which user entries take the default names 'User_1', 'User_2', ... when
// the block has no names line.
enum class DefaultNames { kCounted, kAll };

struct UserBlockRules {
  bool fixedLines = false;  // the second shape above
  CountRule count = CountRule::kWord;
  DefaultNames defaults = DefaultNames::kCounted;
  // Too large a count: a format of the kind, the path, the count and the
  // largest count.
  Message<const char*, PathText, int, int> tooMany = message::kTooManyUsers;
  // A "Measured Parameters" line stands where the count line would and
  // counts none.
  bool measuredParameters = false;
  // A names line without a count declares as many entries as it names
  // (but does not mark them present).
  bool namesCount = false;
  // The count stays in the catalog as written, even below 0.
  bool keepsNegativeCount = false;
  // Each line of the block must be followed by another (the end message
  // otherwise); when false, the end of the file simply ends the block.
  bool linesRequired = true;
  // The limit of the block's lines; 0 for the input's own.
  std::size_t lineLimit = 0;
};

enum class UserBlock {
  kRead,
  kFailed,             // a line missing or a count refused: message written
  kNamesWithoutColon,  // fixed lines only; no message: each layout words it its own way
};

// Reads the block into catalog.  Keyword lines start at the current line
// and leave the first line after the block current; fixed lines start
// with the next line.  Declared entries take the fresh catalog's entry,
// raised, with empty name and unit; the others are lowered and emptied
// (fixed lines mark presence only, -1 for all when none is counted).
[[nodiscard]] UserBlock ReadUserBlock(LineInput& in, const UserBlockRules& rules,
                                      const ParameterCatalog& fresh, ParameterCatalog& catalog);

}  // namespace pullfile
