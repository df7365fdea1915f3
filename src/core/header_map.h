// The column header line names the quantities that the data lines carry.
// The header decides which quantities are present, never where they
// stand: the data line parser takes the present values in one fixed order.
#pragma once

#include <cstdint>

#include "pullfile/pullfile.h"

namespace pullfile {

// Whether the three derivable quantities stand in the file as columns.
struct ColumnMap {
  int16_t gtColumn = 0;
  int16_t gpColumn = 0;
  int16_t effColumn = 0;
};

// Copies every entry the mapping handles from source to output and raises
// or lowers its flag by the header line; entries it does not handle (14,
// 48, 49, 53, 78..97, the user entries) are left untouched in output.
void MapColumnHeader(const ParameterCatalog& source, const char* line, ParameterCatalog* output,
                     ColumnMap* map);

}  // namespace pullfile
