// The blocks that swept power, power versus bias and power versus tone
// spacing files share.  The three kinds come from the same bench and are
// built alike:
//
//   label line       text from position 2
//   date line        "Date/time: 05/14/2011 10:00" (or "... time: ...")
//   "!" comments
//   user block       "User 3" / "User params = 3" / "User = 3",
//                    "User names: a b c", "User units: V mA dB" (each optional)
//   "LSNA data: pairs = 2 harmonics = 3 sidebands = 0 scale = 1.5" (optional)
//   "Gamma_dut: Source (0.1 0.2) Load (0.3 0.4) Load_2nd (...)"
//   column header    the quantities of the data lines
//   data lines       one per point, "!" comments between them
//   wave data        the sections of each point, in point order (optional)
//
// Each reader's own file says which of these it has and in which order;
// where the kinds differ inside a block, the difference is a parameter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/header_map.h"
#include "core/line_input.h"
#include "core/lsna.h"
#include "core/user_block.h"
#include "pullfile/pullfile.h"

namespace pullfile::swept {

// Every line of these files is read with this limit (at most 1000
// characters; the rest of a longer line arrives as the next line).
constexpr std::size_t kLineLimit = 1001;

// How these kinds word the failures of the line input; kind names the
// file kind ("swept power file").
InputWording SweptWording(const char* kind);

// The title, read, must hold keyword within limit - 1 characters ("File
// <path> is not a <kind>" otherwise); it becomes the current line as read
// with limit.
[[nodiscard]] bool StartAfterTitle(LineInput& in, const char* keyword, std::size_t limit);

// Opens the file and reads its title; "File <path> is not a <kind>" when
// the title lacks keyword.  The title is the current line.
[[nodiscard]] bool OpenWithTitle(LineInput& in, const char* keyword);

// "Too many points in <kind> <path>: 120, at most 101" and the like;
// false when count does not fit capacity.
[[nodiscard]] bool CheckPointCount(LineInput& in, int count, int capacity);

// How the later points receive the coefficients of the first.
enum class GammaRule {
  kFundamentalsAfter,  // element 0 of both sides, after parsing
  kAllWithCounts,      // all ten of both sides and both counts, before parsing
  kAllValues,          // all ten of both sides, before parsing; counts stay 0
};

// Reads one line: the label from position 2, at most 72 characters.
[[nodiscard]] bool ReadLabelLine(LineInput& in, char (&label)[73]);

// Date text of the current line: from `skip` characters after the start
// of `keyword`, at most 35 characters; empty without the keyword.
void ReadDateLine(const char* line, const char* keyword, std::size_t skip, char (&dateTime)[36]);

// Number right after the word "Frequency" of line 4 ('Frequency 0.9 GHz');
// the value stays when the word is missing or a non-blank follows it.
void ReadFrequencyWord(const char* line, double* frequency);

// The user block in keyword lines, from the current line on, by the
// kinds' count rule and default names; "Too many user parameters in <kind>
// <path>: 26, at most 25".  Leaves as the current line the first line
// after the block.  fresh is the call's fresh catalog.
[[nodiscard]] bool ReadUserParameters(LineInput& in, const ParameterCatalog& fresh,
                                      ParameterCatalog& catalog, CountRule rule,
                                      DefaultNames defaults);

// An "LSNA data:" current line fills header and the next line becomes
// current; otherwise header stays empty and the current line stays.
[[nodiscard]] bool ReadLsnaHeader(LineInput& in, LsnaHeader* header);

// Reads lines (not the current one) up to and including the first that
// contains "Gamma_dut" and stores its coefficients in the first point.
[[nodiscard]] bool ReadDutGamma(LineInput& in, MeasuredPoint& first);

// Reads the next line as the column header into the record's catalog.
[[nodiscard]] bool ReadColumnHeader(LineInput& in, const ParameterCatalog& fresh,
                                    ParameterCatalog& catalog, ColumnMap* map);

// Reads up to count data lines into points[0 .. count-1].  toneSpacing,
// when given, takes the first number of each line.  Returns how many
// points the file supplied; the points after them stay cleared (the first
// one keeps the header's coefficients only when count is 0).
int16_t ReadSweepPoints(LineInput& in, const ParameterCatalog& catalog, const ColumnMap& map,
                        MeasuredPoint* points, int16_t count, GammaRule rule,
                        double* toneSpacing = nullptr);

// Gives each of the first `supplied` points its wave data from the file.
// 1 with "Not enough memory for the LSNA data" when the arrays cannot be
// had; the earlier points keep theirs.
[[nodiscard]] int16_t ReadSweepLsna(LineInput& in, const LsnaHeader& header, double frequency,
                                    MeasuredPoint* points, int16_t supplied);

// Frees the wave data of all `capacity` points, whatever the count says.
void ReleaseSweepPoints(MeasuredPoint* points, int capacity);

}  // namespace pullfile::swept
