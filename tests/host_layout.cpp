// What a host sees through the shared library and the public header alone:
// the record layouts field by field, the call frame of every read function
// and arguments a careless host may pass.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>

#include "pullfile/pullfile.h"
#include "support/fixture.h"

namespace {

// The result types hosts declare their function pointers with.
static_assert(std::is_same_v<decltype(ReadFixedPullFile(0, nullptr, nullptr, nullptr)), int32_t>);
static_assert(std::is_same_v<decltype(ReadPowerSweepFile(nullptr, nullptr, nullptr)), int32_t>);
static_assert(std::is_same_v<decltype(ReadBiasSweepFile(nullptr, nullptr, nullptr)), int32_t>);
// The tone sweep and sweep plan readers return 16 bits where the other functions checked here
// return 32. A host that declares the wider type could take in bits of the return register that
// were never set.
static_assert(std::is_same_v<decltype(ReadToneSweepFile(nullptr, nullptr, nullptr)), int16_t>);
static_assert(std::is_same_v<
              decltype(ReadSweepPlanFile(nullptr, nullptr, nullptr, nullptr, nullptr)), int16_t>);
static_assert(std::is_same_v<decltype(FreeFixedPullData(nullptr)), int32_t>);

#if defined(__x86_64__) || defined(_M_X64)

// One row of a layout table: the offset the compiler gives a field beside the offset that hosts
// were built against. The name only labels a failure.
struct Field {
  const char* name;
  std::size_t offset;
  std::size_t expected;
};

// Stringizes the field, so a failing row prints its name, and takes the offset from the same
// token, so label and offset cannot drift apart.
#define FIELD(type, field, at) \
  Field { #field, offsetof(type, field), at }

// Sizes catch what offsets miss, such as a field added at the end. They also build on each other:
// a PowerSweepData holds its points inside, so 101 points of 1184 bytes make up 119584 of its
// 123672 bytes, and a change to MeasuredPoint moves the sweep records too.
TEST(Layout, RecordSizes) {
  EXPECT_EQ(sizeof(ParameterEntry), 30u);
  EXPECT_EQ(sizeof(ParameterCatalog), 3932u);
  EXPECT_EQ(sizeof(Complex), 16u);
  EXPECT_EQ(sizeof(LsnaData), 32u);
  EXPECT_EQ(sizeof(MeasuredPoint), 1184u);
  EXPECT_EQ(sizeof(FixedPullData), 4104u);
  EXPECT_EQ(sizeof(PowerSweepData), 123672u);
  EXPECT_EQ(sizeof(BiasSweepData), 64864u);
  EXPECT_EQ(sizeof(ToneSweepData), 124448u);
  EXPECT_EQ(sizeof(SweepPlanData), 4368u);
  EXPECT_EQ(sizeof(SweepPlanDataOld), 4320u);
}

TEST(Layout, CatalogAndWaveFields) {
  // The catalog has no padding: 106 entries of 30 bytes end at 3180, the 2-byte count follows, and
  // 25 user entries from 3182 end at 3932. In LsnaData the three counts end at 22, so 2 bytes of
  // padding bring the waves pointer to 24.
  const Field fields[] = {
      FIELD(ParameterEntry, name, 0),
      FIELD(ParameterEntry, unit, 13),
      FIELD(ParameterEntry, isComplex, 26),
      FIELD(ParameterEntry, present, 28),
      FIELD(ParameterCatalog, entries, 0),
      FIELD(ParameterCatalog, userCount, 3180),
      FIELD(ParameterCatalog, userEntries, 3182),
      FIELD(Complex, re, 0),
      FIELD(Complex, im, 8),
      FIELD(LsnaData, frequency, 0),
      FIELD(LsnaData, realParam, 8),
      FIELD(LsnaData, pairCount, 16),
      FIELD(LsnaData, harmonicCount, 18),
      FIELD(LsnaData, sidebandCount, 20),
      FIELD(LsnaData, waves, 24),
  };
  // EXPECT rather than ASSERT lets one run list every field that moved.
  for (const Field& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;
}

TEST(Layout, EveryFieldOfMeasuredPoint) {
  // The gaps give the array lengths: each gamma array spans 160 bytes, ten Complex values, and
  // user spans 200 bytes, 25 doubles. The 32 bytes of lsna from 1128 lead to reserved2 at 1160,
  // which fills the record up to 1184.
  const Field fields[] = {
      FIELD(MeasuredPoint, valid, 0),          FIELD(MeasuredPoint, sourceGammaCount, 2),
      FIELD(MeasuredPoint, loadGammaCount, 4), FIELD(MeasuredPoint, sourceGamma, 8),
      FIELD(MeasuredPoint, loadGamma, 168),    FIELD(MeasuredPoint, freq, 328),
      FIELD(MeasuredPoint, pinAvail, 336),     FIELD(MeasuredPoint, pout, 344),
      FIELD(MeasuredPoint, gt, 352),           FIELD(MeasuredPoint, reserved1, 360),
      FIELD(MeasuredPoint, pinDeliv, 368),     FIELD(MeasuredPoint, reflCoef, 376),
      FIELD(MeasuredPoint, reflDb, 384),       FIELD(MeasuredPoint, gp, 392),
      FIELD(MeasuredPoint, eff, 400),          FIELD(MeasuredPoint, gtS, 408),
      FIELD(MeasuredPoint, deltaGt, 416),      FIELD(MeasuredPoint, spurious, 424),
      FIELD(MeasuredPoint, spurFreq, 432),     FIELD(MeasuredPoint, measFreq, 440),
      FIELD(MeasuredPoint, tMeas, 448),        FIELD(MeasuredPoint, toneSep, 456),
      FIELD(MeasuredPoint, carrier, 464),      FIELD(MeasuredPoint, carrierUp, 472),
      FIELD(MeasuredPoint, carrierLo, 480),    FIELD(MeasuredPoint, i3, 488),
      FIELD(MeasuredPoint, i3Up, 496),         FIELD(MeasuredPoint, i3Lo, 504),
      FIELD(MeasuredPoint, cOverI3, 512),      FIELD(MeasuredPoint, ip3, 520),
      FIELD(MeasuredPoint, i5, 528),           FIELD(MeasuredPoint, i5Up, 536),
      FIELD(MeasuredPoint, i5Lo, 544),         FIELD(MeasuredPoint, cOverI5, 552),
      FIELD(MeasuredPoint, ip5, 560),          FIELD(MeasuredPoint, i7, 568),
      FIELD(MeasuredPoint, i7Up, 576),         FIELD(MeasuredPoint, i7Lo, 584),
      FIELD(MeasuredPoint, cOverI7, 592),      FIELD(MeasuredPoint, ip7, 600),
      FIELD(MeasuredPoint, c2nd, 608),         FIELD(MeasuredPoint, c3rd, 616),
      FIELD(MeasuredPoint, ppk, 624),          FIELD(MeasuredPoint, ppkAveRatio, 632),
      FIELD(MeasuredPoint, ppkMinRatio, 640),  FIELD(MeasuredPoint, acpr1High, 648),
      FIELD(MeasuredPoint, acpr1Low, 656),     FIELD(MeasuredPoint, acpr2High, 664),
      FIELD(MeasuredPoint, acpr2Low, 672),     FIELD(MeasuredPoint, acpr3High, 680),
      FIELD(MeasuredPoint, acpr3Low, 688),     FIELD(MeasuredPoint, evmRms, 696),
      FIELD(MeasuredPoint, evmPeak, 704),      FIELD(MeasuredPoint, transPhase, 712),
      FIELD(MeasuredPoint, gammaIn, 720),      FIELD(MeasuredPoint, vqSupply, 736),
      FIELD(MeasuredPoint, iqSupply, 784),     FIELD(MeasuredPoint, vSupply, 832),
      FIELD(MeasuredPoint, iSupply, 880),      FIELD(MeasuredPoint, user, 928),
      FIELD(MeasuredPoint, lsna, 1128),        FIELD(MeasuredPoint, reserved2, 1160),
  };
  // An inserted or widened field shifts those behind it, so the first row reported is the place to
  // look.
  for (const Field& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;
}

TEST(Layout, EveryFieldOfFixedPullData) {
  // The two texts take 73 and 37 bytes, which puts pullKind at 110 without padding. The catalog
  // starts at 120 and its 3932 bytes end at 4052, where pointCount stands.
  const Field fields[] = {
      FIELD(FixedPullData, label, 0),       FIELD(FixedPullData, dateTime, 73),
      FIELD(FixedPullData, pullKind, 110),  FIELD(FixedPullData, frequency, 112),
      FIELD(FixedPullData, catalog, 120),   FIELD(FixedPullData, pointCount, 4052),
      FIELD(FixedPullData, points, 4056),   FIELD(FixedPullData, biasMode, 4064),
      FIELD(FixedPullData, biasVout, 4072), FIELD(FixedPullData, biasIout, 4080),
      FIELD(FixedPullData, biasVin, 4088),  FIELD(FixedPullData, biasIin, 4096),
  };
  for (const Field& f : fields) EXPECT_EQ(f.offset, f.expected) << f.name;
}

#undef FIELD
#endif

// Compares raw bytes, padding included, so a record passes only if it was cleared as a whole and
// not field by field. A size of 0 gives true.
bool AllZero(const void* bytes, std::size_t size) {
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = 0; i < size; ++i) {
    if (p[i] != 0) return false;
  }
  return true;
}

// A record on the heap, filled with a pattern so that clearing shows.
template <class Record>
std::unique_ptr<Record> Dirty() {
  // make_unique already zeroes the record, so without the pattern below a reader that cleared
  // nothing would still pass. The heap also keeps records of over 120000 bytes off the stack.
  auto record = std::make_unique<Record>();
  // The pattern also turns pointer fields into garbage, so a reader that followed or freed what
  // the record held before the call would fail here.
  std::memset(static_cast<void*>(record.get()), 0x5A, sizeof(Record));
  return record;
}

TEST(CallFrame, EmptyPathInEveryReadFunction) {
  // The blocks share this buffer. Each one writes "stale" first, so that a message left by the
  // block before cannot satisfy its check.
  char error[PULLFILE_ERROR_TEXT_SIZE];
  {
    auto data = Dirty<FixedPullData>();
    std::strcpy(error, "stale");
    EXPECT_EQ(ReadFixedPullFile(1, "", data.get(), error), 1);
    EXPECT_STREQ(error, "Filename not specified");
    EXPECT_TRUE(AllZero(data.get(), sizeof *data));
  }
  {
    auto data = Dirty<PowerSweepData>();
    std::strcpy(error, "stale");
    EXPECT_EQ(ReadPowerSweepFile("", data.get(), error), 1);
    EXPECT_STREQ(error, "Filename not specified");
    EXPECT_TRUE(AllZero(data.get(), sizeof *data));
  }
  {
    auto data = Dirty<BiasSweepData>();
    std::strcpy(error, "stale");
    EXPECT_EQ(ReadBiasSweepFile("", data.get(), error), 1);
    EXPECT_STREQ(error, "Filename not specified");
    EXPECT_TRUE(AllZero(data.get(), sizeof *data));
  }
  {
    auto data = Dirty<ToneSweepData>();
    std::strcpy(error, "stale");
    EXPECT_EQ(ReadToneSweepFile("", data.get(), error), 1);
    EXPECT_STREQ(error, "Filename not specified");
    EXPECT_TRUE(AllZero(data.get(), sizeof *data));
  }
  {
    auto data = Dirty<SweepPlanData>();
    auto dataOld = Dirty<SweepPlanDataOld>();
    // Any value but 0 would do; it shows that the failed call wrote the layout and did not just
    // leave it alone.
    int32_t layout = 77;
    std::strcpy(error, "stale");
    EXPECT_EQ(ReadSweepPlanFile("", data.get(), dataOld.get(), &layout, error), 1);
    EXPECT_STREQ(error, "Filename not specified");
    EXPECT_TRUE(AllZero(data.get(), sizeof *data));
    // The plan reader takes a record for each layout and reports which one it used, so a failure
    // has to clear both.
    EXPECT_TRUE(AllZero(dataOld.get(), sizeof *dataOld));
    EXPECT_EQ(layout, 0);
  }
}

TEST(CallFrame, SuccessfulReadEmptiesTheErrorText) {
  const std::string path = pullfile::test::FixturePath("fixed_pull/load_pull.txt");
  char error[PULLFILE_ERROR_TEXT_SIZE] = "a message of an earlier call";
  auto data = Dirty<FixedPullData>();
  EXPECT_EQ(ReadFixedPullFile(1, path.c_str(), data.get(), error), 0);
  EXPECT_STREQ(error, "");
  EXPECT_EQ(data->pointCount, 3);
  // The release empties the whole record, pointers and counts included. That is what lets the
  // second call below find nothing left to free.
  EXPECT_EQ(FreeFixedPullData(data.get()), 0);
  EXPECT_TRUE(AllZero(data.get(), sizeof *data));
  EXPECT_EQ(FreeFixedPullData(data.get()), 0);  // twice: nothing changes
  EXPECT_TRUE(AllZero(data.get(), sizeof *data));
}

TEST(CallFrame, PullKindOutsideTheSixKinds) {
  const std::string path = pullfile::test::FixturePath("fixed_pull/source_pull_waves.txt");
  char error[PULLFILE_ERROR_TEXT_SIZE];
  auto data = Dirty<FixedPullData>();
  // The kinds run from 0 to 5, so 6 is the first value past the end. The path names a real
  // fixture, which leaves the kind as the only cause of the failure.
  EXPECT_EQ(ReadFixedPullFile(6, path.c_str(), data.get(), error), 1);
  EXPECT_STREQ(error, "Error pull tuner <6>");
  EXPECT_TRUE(AllZero(data.get(), sizeof *data));
  // The low 16 bits of -1 are read as signed, so the message shows -1 and not 65535.
  EXPECT_EQ(ReadFixedPullFile(-1, path.c_str(), data.get(), error), 1);
  EXPECT_STREQ(error, "Error pull tuner <-1>");
  // Only the low 16 bits count: 65536 is a source pull.
  EXPECT_EQ(ReadFixedPullFile(65536, path.c_str(), data.get(), error), 0) << error;
  // 65536 is 0x10000, whose low 16 bits are 0. The record holds the narrowed kind, not the
  // argument.
  EXPECT_EQ(data->pullKind, 0);
  FreeFixedPullData(data.get());
}

TEST(CallFrame, NullArgumentsDoNotCrash) {
  char error[PULLFILE_ERROR_TEXT_SIZE] = "stale";
  auto fixed = Dirty<FixedPullData>();
  // A null path is reported just as an empty one is.
  EXPECT_EQ(ReadFixedPullFile(1, nullptr, fixed.get(), error), 1);
  EXPECT_STREQ(error, "Filename not specified");
  // From here the calls with path "x" check only the result: they must return 1 with the record or
  // the error buffer missing.
  EXPECT_EQ(ReadFixedPullFile(1, "x", nullptr, error), 1);
  EXPECT_EQ(ReadFixedPullFile(1, "x", fixed.get(), nullptr), 1);
  EXPECT_EQ(ReadPowerSweepFile(nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(ReadBiasSweepFile("x", nullptr, error), 1);
  EXPECT_EQ(ReadToneSweepFile("x", nullptr, error), 1);
  auto plan = Dirty<SweepPlanData>();
  auto planOld = Dirty<SweepPlanDataOld>();
  // The layout pointer may be null as well; the error text is still written.
  EXPECT_EQ(ReadSweepPlanFile("", plan.get(), planOld.get(), nullptr, error), 1);
  EXPECT_STREQ(error, "Filename not specified");
  EXPECT_EQ(ReadSweepPlanFile("x", nullptr, planOld.get(), nullptr, error), 1);
  // Like free() in C, each release function takes null as nothing to do and reports success.
  EXPECT_EQ(FreeFixedPullData(nullptr), 0);
  EXPECT_EQ(FreePowerSweepData(nullptr), 0);
  EXPECT_EQ(FreeBiasSweepData(nullptr), 0);
  EXPECT_EQ(FreeToneSweepData(nullptr), 0);
  EXPECT_EQ(FreeSweepPlanData(nullptr), 0);
  EXPECT_EQ(FreeSweepPlanDataOld(nullptr), 0);
}

TEST(CallFrame, ErrorTextBoundIsPublished) {
  // A host sizes its buffer with the constant; the longest message with a
  // path of 5000 characters still fits.
  const std::string path = "/nonexistent/" + std::string(5000, 'q');
  // The 64 bytes past the published size are a guard zone that shows an overrun without corrupting
  // the stack.
  char error[PULLFILE_ERROR_TEXT_SIZE + 64];
  std::memset(error, '#', sizeof error);
  auto data = Dirty<FixedPullData>();
  // Kind 3 is a valid kind, so the call fails on the path of 5013 characters and its message has
  // to deal with that length.
  EXPECT_EQ(ReadFixedPullFile(3, path.c_str(), data.get(), error), 1);
  EXPECT_LT(std::strlen(error), std::size_t(PULLFILE_ERROR_TEXT_SIZE));
  // The first byte past the bound must keep its filler. With the length check above, this shows
  // that text and terminator both stay within the published size.
  EXPECT_EQ(error[PULLFILE_ERROR_TEXT_SIZE], '#');
}

}  // namespace
