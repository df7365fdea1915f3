// What the loaders of the record kinds share (load.cpp, load_plan.cpp).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "columns.h"
#include "format.h"
#include "load.h"

namespace pullfile::tool::loading {

// A record on the heap (the swept records exceed 100 KB) that is released
// through the library and then deleted.
template <class Record>
std::shared_ptr<Record> NewRecord(int32_t (*release)(Record*)) {
  return std::shared_ptr<Record>(new Record{}, [release](Record* record) {
    release(record);
    delete record;
  });
}

inline std::string Num(double value) { return ShortNumberText(value); }

// "1, 2, 3 unit".
std::string JoinNumbers(const std::vector<double>& values, const std::string& unit);

// The first count values of a record array (none for a null array).
std::vector<double> Values(const double* values, int count);

// sweptBias codes: which supply quantity a bias sweep steps.
struct BiasQuantity {
  const char* name;
  const char* unit;
};
BiasQuantity SweptBiasQuantity(int16_t sweptBias);

// The bias of a record for people: mode, fixed setting, swept values.
std::string BiasText(int16_t mode, int16_t sweptBias, double setting,
                     const std::vector<double>& values);

// The columns of the catalog and the points' reflection coefficients.
void Finish(Dataset& data, const ParameterCatalog& catalog, bool fundamentals);

template <class Record>
void AddTexts(Dataset& data, const Record& record) {
  data.label = FieldText(record.label);
  data.dateTime = FieldText(record.dateTime);
}

// ReadSweepPlanFile: either layout, or a swept power file as a swept pull.
LoadResult LoadSweepPlan(const std::string& path, char* error);

}  // namespace pullfile::tool::loading
