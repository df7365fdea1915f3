// Power vs tone spacing files.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "pullfile/pullfile.h"
#include "support/record_walk.h"

using namespace pullfile;

// The result and message are checked before the record is walked. The second walk and release run
// on the already freed record, which must hold no dangling pointers.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::ErrorBuffer error;
  auto record = fuzz::NewRecord<ToneSweepData>();
  error.Check(ReadToneSweepFrom(fuzz::InMemory(data, size), record.get(), error.text()));
  test::Touch(*record);
  FreeToneSweepData(record.get());
  test::Touch(*record);
  FreeToneSweepData(record.get());
  return 0;
}
