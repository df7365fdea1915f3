// Fixed pull files of all six kinds: the first input byte selects the kind,
// the rest is the file.
#include <cstddef>
#include <cstdint>

#include "fuzz_input.h"
#include "pullfile/pullfile.h"
#include "support/record_walk.h"

using namespace pullfile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const int32_t kind = data[0] % 6;
  fuzz::ErrorBuffer error;
  auto record = fuzz::NewRecord<FixedPullData>();
  error.Check(
      ReadFixedPullFrom(fuzz::InMemory(data + 1, size - 1), kind, record.get(), error.text()));
  test::Touch(*record);
  FreeFixedPullData(record.get());
  test::Touch(*record);
  FreeFixedPullData(record.get());
  return 0;
}
