// The columns of a record: which quantities its catalog marks present, and
// which reflection coefficients its points carry.
#pragma once

#include <vector>

#include "dataset.h"

namespace pullfile::tool {

// Magnitude and angle of every source and load harmonic that some point
// carries (its count says so, or its catalog has the harmonic's magnitude
// and phase columns).  `fundamentals`: the layout stores both fundamental
// coefficients without counting them.
void AddGammaColumns(Dataset& data, const ParameterCatalog& catalog, bool fundamentals);

// Every named quantity the catalog marks present, in catalog order, then
// every user parameter the file declares.
void AddCatalogColumns(Dataset& data, const ParameterCatalog& catalog);

}  // namespace pullfile::tool
