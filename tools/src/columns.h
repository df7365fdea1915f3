// The columns of a record: which quantities its catalog marks present, and
// which reflection coefficients its points carry.
#pragma once

#include <string>
#include <vector>

#include "dataset.h"

namespace pullfile::tool {

// Magnitude and angle of every source and load harmonic that some point
// carries (its count says so, or its catalog has the harmonic's magnitude
// and phase columns).  `fundamentals`: the layout stores both fundamental
// coefficients without counting them.
void AddGammaColumns(Dataset& data, const ParameterCatalog& catalog, bool fundamentals);

// "ΓLd_2nd": the name of a coefficient's columns before "_mag" and "_pha";
// side 0 source, 1 load, harmonic h (0 the fundamental).
std::string GammaName(int side, int h);

// Every named quantity the catalog marks present, in catalog order, then
// every user parameter the file declares.
void AddCatalogColumns(Dataset& data, const ParameterCatalog& catalog);

// Marks the quantities that the library formed from other columns: the
// carrier-to-intermodulation ratios always, a gain or the efficiency when
// no column header line of the file names its own column.
void MarkDerivedColumns(Dataset& data, const std::string& path);

// The quantities the library stores linear, from dBm or dB (docs/catalog.tsv
// says the same, held by a test).
bool StoredLinear(int catalogIndex);

// The header token of the own column of a quantity the library otherwise
// derives (Gt, Gp, Eff), or nullptr.
const char* OwnColumnToken(int catalogIndex);

// A column by name: exact, else ignoring case with "Gamma" for "Γ".
bool SameColumnName(const std::string& name, const std::string& wanted);

}  // namespace pullfile::tool
