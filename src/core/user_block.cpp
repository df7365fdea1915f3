/*
 * Reads the user block of a header into the catalog, in either of two line shapes. The keyword
 * path tests the current line for a count, then names, then units; a line that matches is consumed
 * by moving on, and one that does not stays current for the next test. The fixed path requires
 * each line before using it. Both check the count against PULLFILE_USER_PARAMETERS before indexing
 * entries with it, and the accepted count limits how many names and units are taken.
 */
#include "core/user_block.h"

#include <charconv>
#include <cstring>

#include "core/catalog.h"
#include "core/scan.h"
#include "core/text.h"

namespace pullfile {
namespace {

constexpr std::size_t kUserWord = sizeof "User" - 1;

class UserBlockReader {
 public:
  UserBlockReader(LineInput& in, const UserBlockRules& rules, const ParameterCatalog& fresh,
                  ParameterCatalog& catalog)
      : in_(in), rules_(rules), fresh_(fresh), catalog_(catalog) {}

  UserBlock ReadKeywordLines() {
    if (!ReadCountLine() || !ReadNames() || !ReadUnits()) return UserBlock::kFailed;
    return UserBlock::kRead;
  }

  UserBlock ReadFixedLines() {
    if (!Require()) return UserBlock::kFailed;
    // Stays 0 when the line has no "User", which then ends the block just as "User 0" does.
    int16_t count = 0;
    if (const char* user = FindNoCase(in_.text(), "User")) {
      if (!ScanCount(user + kUserWord, &count) || !FitsCount(count)) return UserBlock::kFailed;
    }
    catalog_.userCount = count;
    if (count <= 0) {
      for (ParameterEntry& e : catalog_.userEntries) e.present = -1;
      return UserBlock::kRead;
    }
    if (!Require()) return UserBlock::kFailed;
    const char* names = After(in_.text(), ':');
    if (names == nullptr) return UserBlock::kNamesWithoutColon;
    for (int i = 0; i < count; ++i) {
      // Presence follows the count, not the words: with "User 3" and two names, the third entry is
      // marked present and keeps the name it held.
      catalog_.userEntries[i].present = 1;
      (void)TakeToken(&names, catalog_.userEntries[i].name, sizeof catalog_.userEntries[i].name);
    }
    if (!Require()) return UserBlock::kFailed;
    const char* units = After(in_.text(), ':');
    if (units == nullptr) {
      in_.FailAtEnd();
      return UserBlock::kFailed;
    }
    for (int i = 0; i < count; ++i) {
      (void)TakeToken(&units, catalog_.userEntries[i].unit, sizeof catalog_.userEntries[i].unit);
    }
    return UserBlock::kRead;
  }

 private:
  std::size_t Limit() const { return rules_.lineLimit; }
  bool Require() { return Limit() == 0 ? in_.Require() : in_.Require(Limit()); }
  // The line after one of the block's lines.
  bool Advance() {
    if (rules_.linesRequired) return Require();
    (void)(Limit() == 0 ? in_.Next() : in_.Next(Limit()));
    return true;
  }

  bool ScanCount(const char* text, int16_t* count) {
    return in_.ScanCountOrRefuse(text, count, "user parameters", PULLFILE_USER_PARAMETERS);
  }
  bool FitsCount(int count) {
    if (count <= PULLFILE_USER_PARAMETERS) return true;
    return in_.Fail(rules_.tooMany, in_.kind(), PathText{in_.path()}, count,
                    PULLFILE_USER_PARAMETERS);
  }
  void SetCount(int count) {
    // A written -2 is stored as 0 unless the rules keep negative counts; either way no entry is
    // declared.
    catalog_.userCount = int16_t(count < 0 && !rules_.keepsNegativeCount ? 0 : count);
  }

  // Entries below count take the fresh catalog's entry, raised, with empty
  // name and unit; the others are lowered and emptied.
  void DeclareEntries(int count) {
    for (int i = 0; i < PULLFILE_USER_PARAMETERS; ++i) {
      ParameterEntry& e = catalog_.userEntries[i];
      if (i < count) {
        e = fresh_.userEntries[i];
        Raise(e);
      } else {
        Lower(e);
      }
      // Emptied after the copy, which brings the fresh entry's name and unit along.
      e.name[0] = e.unit[0] = '\0';
    }
  }

  bool ReadCountLine() {
    catalog_.userCount = 0;
    if (rules_.measuredParameters && Contains(in_.text(), "Measured Parameters")) {
      DeclareEntries(0);
      return Advance();
    }
    const char* user = FindNoCase(in_.text(), "User");
    if (user == nullptr) {
      // Without "User" the later keyword tests cannot match either, so this line stays current for
      // the caller.
      DeclareEntries(0);
      return true;
    }
    // "User params = 3" has no number right after "User", so its scan starts behind the "="; under
    // kParamsOrWord a plain "User 3" is scanned from " 3".
    const bool afterEquals =
        rules_.count == CountRule::kEquals ||
        (rules_.count == CountRule::kParamsOrWord && Contains(in_.text(), "User params"));
    int16_t count = 0;
    if (!ScanCount(afterEquals ? After(in_.text(), '=') : user + kUserWord, &count) ||
        !FitsCount(count)) {
      return false;
    }
    SetCount(count);
    DeclareEntries(catalog_.userCount);
    return Advance();
  }

  bool ReadNames() {
    if (!Contains(in_.text(), "User names:")) {
      GiveDefaultNames();
      return true;
    }
    const char* cursor = After(in_.text(), ':');
    // Applies only while the count is 0: "User names: Vd Id Tcase" then sets 3. This must come
    // before the tokens are taken, as the count bounds that loop.
    if (rules_.namesCount && catalog_.userCount == 0) {
      const int words = CountWords(cursor);
      if (!FitsCount(words)) return false;
      SetCount(words);
    }
    TakeTokens(cursor, &ParameterEntry::name);
    return Advance();
  }

  bool ReadUnits() {
    if (!Contains(in_.text(), "User units:")) return true;
    TakeTokens(After(in_.text(), ':'), &ParameterEntry::unit);
    return Advance();
  }

  // One token per counted entry, cut to the field; missing tokens leave
  // the field empty.
  void TakeTokens(const char* cursor, char (ParameterEntry::*field)[13]) {
    for (int i = 0; i < catalog_.userCount && cursor != nullptr; ++i) {
      char(&token)[13] = catalog_.userEntries[i].*field;
      (void)TakeToken(&cursor, token, sizeof token);
    }
  }

  // No line is consumed, so the current one can still be the units line.
  void GiveDefaultNames() {
    const int named =
        rules_.defaults == DefaultNames::kAll ? PULLFILE_USER_PARAMETERS : catalog_.userCount;
    for (int i = 0; i < named; ++i) {
      char* name = catalog_.userEntries[i].name;
      // This copies no terminator; to_chars puts the digits behind it and the end it returns takes
      // the NUL, so i = 0 gives "User_1". The bound keeps one byte free for that NUL.
      std::memcpy(name, "User_", 5);
      *std::to_chars(name + 5, name + sizeof catalog_.userEntries[i].name - 1, i + 1).ptr = '\0';
    }
  }

  LineInput& in_;
  const UserBlockRules& rules_;
  const ParameterCatalog& fresh_;
  ParameterCatalog& catalog_;
};

}  // namespace

UserBlock ReadUserBlock(LineInput& in, const UserBlockRules& rules, const ParameterCatalog& fresh,
                        ParameterCatalog& catalog) {
  UserBlockReader reader(in, rules, fresh, catalog);
  return rules.fixedLines ? reader.ReadFixedLines() : reader.ReadKeywordLines();
}

}  // namespace pullfile
