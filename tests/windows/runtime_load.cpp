// A Windows host that loads pullfile.dll at run time, as most bench hosts
// do: LoadLibrary, then GetProcAddress for each of the eleven undecorated
// names, then one read of every kind of file through those pointers.  The
// program does not link the library; the header gives it the records and
// the function types only.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "pullfile/pullfile.h"
#include "support/fixture.h"

namespace {

using pullfile::test::ExamplePath;

// The DLL beside this program, which is where the build puts it and where
// Windows looks first.
std::string DllBesideProgram() {
  char path[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string program(path, length);
  return program.substr(0, program.find_last_of("\\/") + 1) + "pullfile.dll";
}

struct Exports {
  decltype(&ReadFixedPullFile) readFixedPull = nullptr;
  decltype(&ReadPowerSweepFile) readPowerSweep = nullptr;
  decltype(&ReadBiasSweepFile) readBiasSweep = nullptr;
  decltype(&ReadToneSweepFile) readToneSweep = nullptr;
  decltype(&ReadSweepPlanFile) readSweepPlan = nullptr;
  decltype(&FreeFixedPullData) freeFixedPull = nullptr;
  decltype(&FreePowerSweepData) freePowerSweep = nullptr;
  decltype(&FreeBiasSweepData) freeBiasSweep = nullptr;
  decltype(&FreeToneSweepData) freeToneSweep = nullptr;
  decltype(&FreeSweepPlanData) freeSweepPlan = nullptr;
  decltype(&FreeSweepPlanDataOld) freeSweepPlanOld = nullptr;
};

// GetProcAddress hands back a generic function pointer; the cast to the
// header's own function type is how a Windows host binds an export.
template <class Function>
bool Bind(HMODULE module, const char* name, Function* function) {
  *function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  return *function != nullptr;
}

class RuntimeLoad : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    module_ = LoadLibraryA(DllBesideProgram().c_str());
    if (module_ == nullptr) return;
    bound_ = Bind(module_, "ReadFixedPullFile", &api_.readFixedPull) &&
             Bind(module_, "ReadPowerSweepFile", &api_.readPowerSweep) &&
             Bind(module_, "ReadBiasSweepFile", &api_.readBiasSweep) &&
             Bind(module_, "ReadToneSweepFile", &api_.readToneSweep) &&
             Bind(module_, "ReadSweepPlanFile", &api_.readSweepPlan) &&
             Bind(module_, "FreeFixedPullData", &api_.freeFixedPull) &&
             Bind(module_, "FreePowerSweepData", &api_.freePowerSweep) &&
             Bind(module_, "FreeBiasSweepData", &api_.freeBiasSweep) &&
             Bind(module_, "FreeToneSweepData", &api_.freeToneSweep) &&
             Bind(module_, "FreeSweepPlanData", &api_.freeSweepPlan) &&
             Bind(module_, "FreeSweepPlanDataOld", &api_.freeSweepPlanOld);
  }
  static void TearDownTestSuite() {
    if (module_ != nullptr) FreeLibrary(module_);
    module_ = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(module_, nullptr) << "LoadLibrary failed for " << DllBesideProgram();
    ASSERT_TRUE(bound_) << "an export is missing";
  }

  static HMODULE module_;
  static bool bound_;
  static Exports api_;
  char error_[PULLFILE_ERROR_TEXT_SIZE] = "stale message";
};

HMODULE RuntimeLoad::module_ = nullptr;
bool RuntimeLoad::bound_ = false;
Exports RuntimeLoad::api_;

// The records are large (the swept ones hold 101 points each): on the heap.
template <class Record>
std::unique_ptr<Record> Blank() {
  return std::make_unique<Record>();
}

TEST_F(RuntimeLoad, TheModuleIsTheDllBesideTheProgram) {
  char loaded[MAX_PATH] = {};
  const DWORD length = GetModuleFileNameA(module_, loaded, MAX_PATH);
  EXPECT_EQ(CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, loaded, int(length),
                           DllBesideProgram().c_str(), -1),
            CSTR_EQUAL)
      << loaded;
}

TEST_F(RuntimeLoad, ReadsFixedPullFilesOfBothSides) {
  const struct {
    PullKind kind;
    const char* file;
  } cases[] = {{LoadPull, "load_pull.txt"}, {SourcePull, "source_pull.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto data = Blank<FixedPullData>();
    ASSERT_EQ(api_.readFixedPull(c.kind, ExamplePath(c.file).c_str(), data.get(), error_), 0)
        << error_;
    EXPECT_STREQ(error_, "");
    EXPECT_EQ(data->pullKind, c.kind);
    EXPECT_GT(data->frequency, 0.0);
    ASSERT_GT(data->pointCount, 0);
    ASSERT_NE(data->points, nullptr);
    for (int i = 0; i < data->pointCount; ++i) EXPECT_EQ(data->points[i].valid, 1) << i;
    EXPECT_EQ(api_.freeFixedPull(data.get()), 0);
    EXPECT_EQ(api_.freeFixedPull(data.get()), 0);
  }
}

TEST_F(RuntimeLoad, ReadsSweptPowerFilesOfBothLayouts) {
  for (const char* file : {"swept_power_single.txt", "swept_power_multi.txt"}) {
    SCOPED_TRACE(file);
    auto data = Blank<PowerSweepData>();
    ASSERT_EQ(api_.readPowerSweep(ExamplePath(file).c_str(), data.get(), error_), 0) << error_;
    EXPECT_STREQ(error_, "");
    EXPECT_GT(data->frequency, 0.0);
    EXPECT_GT(data->pointCount, 0);
    EXPECT_EQ(data->points[0].valid, 1);
    EXPECT_EQ(api_.freePowerSweep(data.get()), 0);
  }
}

TEST_F(RuntimeLoad, ReadsAPowerVersusBiasFile) {
  auto data = Blank<BiasSweepData>();
  ASSERT_EQ(api_.readBiasSweep(ExamplePath("power_vs_bias.txt").c_str(), data.get(), error_), 0)
      << error_;
  EXPECT_STREQ(error_, "");
  EXPECT_GT(data->pointCount, 0);
  EXPECT_EQ(data->points[0].valid, 1);
  EXPECT_EQ(api_.freeBiasSweep(data.get()), 0);
}

TEST_F(RuntimeLoad, ReadsAPowerVersusToneSpacingFile) {
  auto data = Blank<ToneSweepData>();
  // The 16-bit result of this export is part of its signature.
  const int16_t status =
      api_.readToneSweep(ExamplePath("power_vs_tone_spacing.txt").c_str(), data.get(), error_);
  ASSERT_EQ(status, 0) << error_;
  EXPECT_STREQ(error_, "");
  EXPECT_GT(data->pointCount, 0);
  EXPECT_GT(data->toneSpacing[0], 0.0);
  EXPECT_EQ(api_.freeToneSweep(data.get()), 0);
}

// One entry reads three kinds of file; planLayout tells which record holds
// the result.
TEST_F(RuntimeLoad, ReadsSweepPlansOfBothLayoutsAndSweptPulls) {
  const struct {
    const char* file;
    int32_t layout;
  } cases[] = {{"sweep_plan.txt", PULLFILE_PLAN_CURRENT},
               {"sweep_plan_older.txt", PULLFILE_PLAN_OLDER},
               {"swept_pull.txt", PULLFILE_PLAN_OLDER}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    auto data = Blank<SweepPlanData>();
    auto dataOld = Blank<SweepPlanDataOld>();
    int32_t layout = -1;
    ASSERT_EQ(
        api_.readSweepPlan(ExamplePath(c.file).c_str(), data.get(), dataOld.get(), &layout, error_),
        0)
        << error_;
    EXPECT_STREQ(error_, "");
    EXPECT_EQ(layout, c.layout);
    if (layout == PULLFILE_PLAN_CURRENT) {
      EXPECT_GT(data->frequencyCount, 0);
      EXPECT_NE(data->points, nullptr);
    } else {
      EXPECT_GT(dataOld->frequencyCount, 0);
      EXPECT_NE(dataOld->frequencies, nullptr);
    }
    EXPECT_EQ(api_.freeSweepPlan(data.get()), 0);
    EXPECT_EQ(api_.freeSweepPlanOld(dataOld.get()), 0);
  }
}

// A failure comes back as a result and a message, with a Windows path in it
// unchanged.
TEST_F(RuntimeLoad, AMissingFileIsReportedWithItsPath) {
  auto data = Blank<PowerSweepData>();
  const char* path = "C:\\no such folder\\swept power.txt";
  EXPECT_EQ(api_.readPowerSweep(path, data.get(), error_), 1);
  EXPECT_NE(std::strstr(error_, path), nullptr) << error_;
  EXPECT_EQ(api_.freePowerSweep(data.get()), 0);
}

}  // namespace
