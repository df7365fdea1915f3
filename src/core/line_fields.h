// Fields that several layouts write the same way inside a line.
#pragma once

#include <cstdint>

#include "pullfile/pullfile.h"

namespace pullfile {

// The text right after the first occurrence of keyword (any case), or
// null.
const char* AfterKeyword(const char* text, const char* keyword);

// The number right after the first occurrence of keyword ('Vout=28.0'),
// into *value; left alone when the keyword or the number is missing.
void ScanAfterKeyword(const char* text, const char* keyword, double* value);

// One coefficient of a "Gamma_dut" line, 'Load_2nd (0.31 0.32)': the
// name of side (0 source, 1 load) and harmonic index as a token of its
// own, its pair after the next "(".  Found, count becomes harmonic + 1;
// not found, count and value stay.
void ReadNamedGamma(const char* line, int16_t side, int16_t harmonic, int16_t& count,
                    Complex& value);

}  // namespace pullfile
