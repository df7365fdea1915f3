// Lines that the sweep plan layouts share with each other.
#pragma once

#include <cstdint>

#include "core/data_line.h"
#include "core/line_fields.h"
#include "core/line_input.h"
#include "core/parallel_points.h"
#include "core/text_file.h"
#include "core/user_block.h"
#include "pullfile/pullfile.h"

namespace pullfile {

// How the plan layouts word the failures of the line input: every
// missing line or broken block is "Error reading sweep plan data file
// <path>".
extern const InputWording kPlanWording;

// "Error reading sweep plan data file <path>"; always false.
inline bool Malformed(LineInput& input) { return input.FailAtEnd(); }

// Label line: "!", one separator character, then the label text.  Empty
// when the line does not begin with "!".
void ReadPlanLabel(const LineBuffer& line, char (&label)[73]);

// Date line: the text five characters after "time" ("Date/time: ...").
void ReadPlanDate(const LineBuffer& line, char (&dateTime)[36]);

// The label line, then the date line, as the current and the older layout
// begin after their title: both lines must be there.
[[nodiscard]] bool ReadLabelAndDate(LineInput& input, char (&label)[73], char (&dateTime)[36]);

// The bench writes counts and flags as numbers that are rounded by adding
// 0.5 and truncating toward zero (2.5 gives 3, -0.7 gives 0).  False when
// the result does not fit 16 bits.
[[nodiscard]] bool RoundedCount(double value, int16_t* count);

// A number as "%5.4f" prints it in the "C" locale: messages show a
// decimal point whatever numeric locale the host has set.
struct DecimalText {
  char text[400];  // room for the widest double
};
DecimalText FixedDecimals(double value);

// A gamma line of the older layout or the swept pull, "(0.10 0.20)
// (0.30 -0.40)": one coefficient per present tuner in index order, each
// after the next "(", into the point's source or load coefficients.  False
// when a "(" is missing.
[[nodiscard]] bool ReadTunerGammas(const char* line, const SweepPlanDataOld& data,
                                   MeasuredPoint* point);

// What a data line of the older layout or the swept pull leaves on the
// point it was parsed over, besides its values: measured, the coefficient
// counts of the tuners present, the frequency of its block.
inline void MarkMeasured(MeasuredPoint& point, int16_t sourceCount, int16_t loadCount,
                         double frequency) {
  point.valid = 1;
  point.sourceGammaCount = sourceCount;
  point.loadGammaCount = loadCount;
  point.freq = frequency;
}

// A data line of the older layout or the swept pull, parsed by one of the
// threads of a large file over the point of the line before.
inline void ParseCarriedDataLine(const char* line, const BlockColumns& columns,
                                 MeasuredPoint& point, Conversions& conversions) {
  ParseDataLine(columns.catalog, columns.map, line, &point, conversions);
  MarkMeasured(point, columns.sourcePairs, columns.loadPairs, columns.frequency);
}

// The user block of the older layout and of the swept pull: "User 2",
// then "User names: Vg Temp" and "User units: V C" when the count is at
// least 1.  The count stands in the catalog as the file gives it; below 1
// it declares none and marks all 25 user entries absent (-1).  Names and
// units keep to their field widths.
constexpr UserBlockRules kPlanUserBlock = {.fixedLines = true};

}  // namespace pullfile
