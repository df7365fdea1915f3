// The swept readers as a host sees them: the shared library and the
// public header only.
#include <gtest/gtest.h>

#include <string>

#include "pullfile/pullfile.h"
#include "support/fixture.h"
#include "support/swept_read.h"

namespace pullfile::test {
namespace {

// Each block reads one fixture and checks values near the end of its data, such as the last of
// three points, since a slip in reading or layout would show there.
TEST(HostSwept, EachKindReadsAndReleasesThroughTheSharedLibrary) {
  {
    PowerRead single(FixturePath("swept/single_sweep.txt"));
    ASSERT_EQ(single.result, 0) << single.message();
    EXPECT_EQ(single->pointCount, 3);
    EXPECT_DOUBLE_EQ(single->points[2].loadGamma[0].im, -0.4);
  }
  {
    PowerRead multi(FixturePath("swept/multi_sweep.txt"));
    ASSERT_EQ(multi.result, 0) << multi.message();
    EXPECT_EQ(multi->pointCount, 2);
    // ASSERT stops the test here, because the next line would dereference a null pointer.
    ASSERT_NE(multi->points[1].lsna.waves, nullptr);
    EXPECT_DOUBLE_EQ(multi->points[1].lsna.waves[1][0][0].re, 1.5);
    EXPECT_EQ(FreePowerSweepData(multi.record.get()), 0);
    // The record belongs to the caller, so it can still be looked at after the release. The
    // pointer inside the point must be null by then, or a later release would free the waves
    // twice.
    EXPECT_EQ(multi->points[1].lsna.waves, nullptr);
  }
  {
    BiasRead bias(FixturePath("swept/bias_sweep.txt"));
    ASSERT_EQ(bias.result, 0) << bias.message();
    EXPECT_DOUBLE_EQ(bias->biasValues[1], 200.0);
    EXPECT_EQ(bias->points[0].sourceGammaCount, 3);
  }
  {
    ToneRead tone(FixturePath("swept/tone_sweep.txt"));
    ASSERT_EQ(tone.result, 0) << tone.message();
    EXPECT_DOUBLE_EQ(tone->toneSpacing[2], 2.0);
    EXPECT_DOUBLE_EQ(tone->points[2].lsna.waves[1][0][0].re, 2.5);
  }
}

TEST(HostSwept, NullArgumentsAreRefusedAndReleasesAcceptNull) {
  char error[PULLFILE_ERROR_TEXT_SIZE] = "stale";
  // Path and record are both null here, while the next two calls lack only the record. Each must
  // return 1 without touching it.
  EXPECT_EQ(ReadPowerSweepFile(nullptr, nullptr, error), 1);
  EXPECT_EQ(ReadBiasSweepFile("x", nullptr, error), 1);
  EXPECT_EQ(ReadToneSweepFile("x", nullptr, error), 1);
  EXPECT_EQ(FreePowerSweepData(nullptr), 0);
  EXPECT_EQ(FreeBiasSweepData(nullptr), 0);
  EXPECT_EQ(FreeToneSweepData(nullptr), 0);
}

}  // namespace
}  // namespace pullfile::test
