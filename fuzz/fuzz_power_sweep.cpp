// Swept files.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "pullfile/pullfile.h"
#include "support/record_walk.h"

using namespace pullfile;

// Walks and releases the record even after a failed read, then does both again: a released record
// must still be walkable and a second release harmless.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::ErrorBuffer error;
  auto record = fuzz::NewRecord<PowerSweepData>();
  error.Check(ReadPowerSweepFrom(fuzz::InMemory(data, size), record.get(), error.text()));
  test::Touch(*record);
  FreePowerSweepData(record.get());
  test::Touch(*record);
  FreePowerSweepData(record.get());
  return 0;
}
