// `pullfile export` read back: the JSON parsed and compared field by field
// with the records the library returns for the same file, the CSV header
// and cells checked against the file's quantities.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>

#include "format.h"
#include "pullfile/pullfile.h"
#include "run_tool.h"
#include "support/fixture.h"

namespace pullfile::tool::test {
namespace {

using nlohmann::json;
using pullfile::test::ExamplePath;
using pullfile::test::TempFile;

// With --derived: every quantity the record holds, read or derived.
json Export(const std::vector<std::string>& arguments) {
  // The fixed options stand first and the caller's follow, so a test can add --linear or --kind.
  // The exit status is checked before the parse because json::parse throws on text that is not
  // JSON, and the tool's message is then already reported.
  std::vector<std::string> all{"export", "--format", "json", "--derived"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  const ToolRun run = RunTool(all);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  return json::parse(run.out);
}

// The tolerance is relative above 1 and absolute below: 4e-8 for an expected 40, 1e-9 for 0.5. The
// ASSERT leaves only this helper, so the caller goes on to its next value.
void ExpectClose(const json& value, double expected, const std::string& what) {
  ASSERT_TRUE(value.is_number()) << what << ": " << value;
  EXPECT_NEAR(value.get<double>(), expected, 1e-9 * std::max(1.0, std::fabs(expected))) << what;
}

// Quantities the examples hold and the record fields that carry them,
// written down from the header independently of the tool's own table.
struct NamedField {
  const char* name;
  std::function<double(const MeasuredPoint&)> value;
  bool linear;  // stored as 10^(dB/10)
};
// Index 0 of the supply arrays is exported under the "_out" names and index 1 under the "_in"
// names. A row marked false is compared as stored, with or without --linear. Every name here has
// to be in the catalog, since ExpectPoint uses the entry it looks up without a null check.
const NamedField kFields[] = {
    {"Freq", [](const MeasuredPoint& p) { return p.freq; }, false},
    {"Pin_avail", [](const MeasuredPoint& p) { return p.pinAvail; }, true},
    {"Pin_deliv", [](const MeasuredPoint& p) { return p.pinDeliv; }, true},
    {"Refl_coef", [](const MeasuredPoint& p) { return p.reflCoef; }, false},
    {"Refl_log", [](const MeasuredPoint& p) { return p.reflDb; }, false},
    {"Pout", [](const MeasuredPoint& p) { return p.pout; }, true},
    {"Gt", [](const MeasuredPoint& p) { return p.gt; }, true},
    {"Gp", [](const MeasuredPoint& p) { return p.gp; }, true},
    {"Eff", [](const MeasuredPoint& p) { return p.eff; }, false},
    {"Carrier", [](const MeasuredPoint& p) { return p.carrier; }, false},
    {"I3", [](const MeasuredPoint& p) { return p.i3; }, false},
    {"I3_up", [](const MeasuredPoint& p) { return p.i3Up; }, false},
    {"I3_lo", [](const MeasuredPoint& p) { return p.i3Lo; }, false},
    {"C/I3", [](const MeasuredPoint& p) { return p.cOverI3; }, false},
    {"I5", [](const MeasuredPoint& p) { return p.i5; }, false},
    {"C/I5", [](const MeasuredPoint& p) { return p.cOverI5; }, false},
    {"Vq_out", [](const MeasuredPoint& p) { return p.vqSupply[0]; }, false},
    {"Iq_out", [](const MeasuredPoint& p) { return p.iqSupply[0]; }, false},
    {"V_out", [](const MeasuredPoint& p) { return p.vSupply[0]; }, false},
    {"I_out", [](const MeasuredPoint& p) { return p.iSupply[0]; }, false},
    {"V_in", [](const MeasuredPoint& p) { return p.vSupply[1]; }, false},
    {"I_in", [](const MeasuredPoint& p) { return p.iSupply[1]; }, false},
};

// Returns a pointer into the catalog, valid as long as the record that holds it, or null when no
// entry has exactly this name.
const ParameterEntry* Entry(const ParameterCatalog& catalog, const char* name) {
  for (const ParameterEntry& entry : catalog.entries) {
    if (std::strcmp(entry.name, name) == 0) return &entry;
  }
  return nullptr;
}

// The quantity list: every present entry with its catalog unit, the user
// parameters with theirs.
void ExpectQuantities(const json& exported, const ParameterCatalog& catalog, bool linear = false) {
  // Gathers name and unit from the JSON, then goes through kFields. A missing name makes units[]
  // yield an empty text, which fails against the catalog's unit.
  std::map<std::string, std::string> units;
  for (const json& q : exported["quantities"]) units[q["name"]] = q["unit"];
  for (const NamedField& field : kFields) {
    const ParameterEntry* entry = Entry(catalog, field.name);
    ASSERT_NE(entry, nullptr) << field.name;
    if (entry->present > 0) {
      const std::string unit = entry->unit;
      // With --linear a level in dBm turns into mW and a gain in dB into a plain ratio, so Pout is
      // expected with "mW" and Gt with "ratio".
      const std::string linearUnit = unit == "dBm" ? "mW" : "ratio";
      EXPECT_EQ(units[field.name], field.linear && linear ? linearUnit : unit) << field.name;
    } else {
      // A catalog entry that the file does not fill must not be listed. count() asks without
      // inserting the name, as units[] would.
      EXPECT_EQ(units.count(field.name), 0u) << field.name;
    }
  }
  for (int k = 0; k < catalog.userCount; ++k) {
    EXPECT_EQ(units[catalog.userEntries[k].name], catalog.userEntries[k].unit);
  }
}

// Compares the wave tree value by value and exactly, so the JSON numbers must carry enough digits
// to give back the same double.
void ExpectWaves(const json& exported, const LsnaData& lsna) {
  if (lsna.waves == nullptr) {
    EXPECT_FALSE(exported.contains("lsna"));
    return;
  }
  const json& j = exported["lsna"];
  EXPECT_EQ(j["pairCount"], lsna.pairCount);
  EXPECT_EQ(j["harmonicCount"], lsna.harmonicCount);
  EXPECT_EQ(j["sidebandCount"], lsna.sidebandCount);
  EXPECT_EQ(j["frequency"].get<double>(), lsna.frequency);
  // A pair has two waves, so two pairs give four. A wave runs from index 0 to harmonicCount
  // inclusive, three entries for a count of 2, and an entry holds 2 * sidebandCount + 1 complex
  // values, a single one when there are no sidebands.
  ASSERT_EQ(j["waves"].size(), std::size_t(2 * lsna.pairCount));
  for (int w = 0; w < 2 * lsna.pairCount; ++w) {
    ASSERT_EQ(j["waves"][w].size(), std::size_t(lsna.harmonicCount + 1));
    for (int h = 0; h <= lsna.harmonicCount; ++h) {
      for (int i = 0; i <= 2 * lsna.sidebandCount; ++i) {
        EXPECT_EQ(j["waves"][w][h][i][0].get<double>(), lsna.waves[w][h][i].re);
        EXPECT_EQ(j["waves"][w][h][i][1].get<double>(), lsna.waves[w][h][i].im);
      }
    }
  }
}

// The length of the loop is the exported list's, not the record's count, because a harmonic pull
// exports coefficients beyond that count. A short list would pass here; the harmonic pull test
// checks the length itself.
void ExpectGammas(const json& exported, const char* key, const Complex* gammas) {
  const json& list = exported[key];
  for (std::size_t h = 0; h < list.size(); ++h) {
    EXPECT_EQ(list[h]["re"].get<double>(), gammas[h].re) << key << h;
    EXPECT_EQ(list[h]["im"].get<double>(), gammas[h].im) << key << h;
  }
}

void ExpectPoint(const json& exported, const MeasuredPoint& p, const ParameterCatalog& catalog,
                 bool linear, const std::string& where) {
  EXPECT_EQ(exported["valid"], p.valid) << where;
  EXPECT_EQ(exported["sourceGammaCount"], p.sourceGammaCount) << where;
  EXPECT_EQ(exported["loadGammaCount"], p.loadGammaCount) << where;
  // A point that was not measured still has its counts in the JSON but null for its values. The
  // return keeps the lookups below from reaching into that null.
  if (p.valid == 0) {
    EXPECT_TRUE(exported["values"].is_null()) << where;
    return;
  }
  const json& values = exported["values"];
  for (const NamedField& field : kFields) {
    // Absent quantities are skipped before the lookup: operator[] on a const json needs the key to
    // exist.
    if (Entry(catalog, field.name)->present <= 0) continue;
    const double stored = field.value(p);
    // The record keeps powers and gains linear, while the export gives decibels unless --linear is
    // set: a stored Pout of 1000 mW is expected as 30 dBm. Since the logarithm rounds, the
    // comparison is close rather than exact.
    ExpectClose(values[field.name], field.linear && !linear ? ToDb(stored) : stored,
                where + " " + field.name);
  }
  for (int k = 0; k < catalog.userCount; ++k) {
    // User values are stored in the order of the catalog's user entries, so one index serves both.
    // They are never converted, hence the exact comparison.
    EXPECT_EQ(values[catalog.userEntries[k].name].get<double>(), p.user[k]) << where;
  }
  ExpectGammas(exported, "sourceGamma", p.sourceGamma);
  ExpectGammas(exported, "loadGamma", p.loadGamma);
  // The magnitude column belongs to coefficient 0, so it can be checked only if the list has one.
  // For (0.2, 0.2) the expected value is about 0.2828.
  if (!exported["loadGamma"].empty()) {
    ExpectClose(values["\u0393Ld_mag"], std::hypot(p.loadGamma[0].re, p.loadGamma[0].im),
                where + " load magnitude");
  }
  ExpectWaves(exported, p.lsna);
}

// The date text without the blank that follows "Date/time:".
template <class Record>
void ExpectTexts(const json& exported, const Record& record) {
  // A template, because the record types have nothing in common here but their label and dateTime
  // members.
  EXPECT_EQ(exported["label"], record.label);
  std::string date = record.dateTime;
  // " now" becomes "now". For a text that is empty or all blanks find_first_not_of gives npos, and
  // erase then removes everything, leaving an empty text.
  date.erase(0, date.find_first_not_of(' '));
  EXPECT_EQ(exported["dateTime"], date);
}

// A record on the heap (the swept records exceed 100 KB), released
// through the library and then deleted.
template <class Record>
std::shared_ptr<Record> Heap(int32_t (*release)(Record*)) {
  // The braces zero the record, so the deleter can hand it to release even when a read never took
  // place. Release has to come before delete because it works on the record's own members. The
  // shared_ptr also runs both when an ASSERT ends the test early.
  return std::shared_ptr<Record>(new Record{}, [release](Record* record) {
    release(record);
    delete record;
  });
}

// The kind is used twice: it tells the library how to read the file and is the pullKind expected
// in the JSON.
struct FixedPullCase {
  const char* file;
  int32_t kind;
};

TEST(ExportJson, FixedPullsMatchTheRecord) {
  for (const FixedPullCase c :
       {FixedPullCase{"load_pull.txt", LoadPull}, FixedPullCase{"source_pull.txt", SourcePull}}) {
    // Each file is read afresh and exported both ways. The record is the same for both, so only
    // the units and the conversion in ExpectPoint change with the flag.
    for (const bool linear : {false, true}) {
      FixedPullData pull{};
      char error[PULLFILE_ERROR_TEXT_SIZE];
      const std::string path = ExamplePath(c.file);
      ASSERT_EQ(ReadFixedPullFile(c.kind, path.c_str(), &pull, error), 0) << error;
      const json exported = linear ? Export({path, "--linear"}) : Export({path});
      EXPECT_EQ(exported["pullKind"], c.kind);
      ExpectTexts(exported, pull);
      EXPECT_EQ(exported["frequency"].get<double>(), pull.frequency);
      EXPECT_EQ(exported["biasMode"], pull.biasMode);
      EXPECT_EQ(exported["biasVout"].get<double>(), pull.biasVout);
      EXPECT_EQ(exported["biasIin"].get<double>(), pull.biasIin);
      ExpectQuantities(exported, pull.catalog, linear);
      // The count is asserted because the loop below indexes the exported points by it.
      ASSERT_EQ(exported["pointCount"], pull.pointCount);
      for (int k = 0; k < pull.pointCount; ++k) {
        ExpectPoint(exported["points"][k], pull.points[k], pull.catalog, linear,
                    std::string(c.file) + " point " + std::to_string(k));
      }
      FreeFixedPullData(&pull);
    }
  }
}

// A harmonic pull whose gamma line names only the fundamentals: its points
// count one coefficient a side, yet each holds the pulled harmonic's own
// coefficient, which table, CSV, JSON and info must all show.
struct HarmonicPullCase {
  const char* title;
  int32_t kind;
  const char* gammaKey;  // JSON key of the pulled side
  int harmonic;          // index the kind pulls
  const char* column;    // its columns' name
  const char* pulled;    // info's words
};

TEST(ExportJson, HarmonicPullsShowThePulledCoefficient) {
  std::string text = pullfile::test::ReadWholeFile(ExamplePath("load_pull.txt"));
  // Replaces the gamma line from its keyword up to the carriage return, which stays, so the line
  // end is kept. The new line names one source and one load coefficient, which makes the counts 1.
  text.replace(text.find("Gamma_dut"),
               text.find('\r', text.find("Gamma_dut")) - text.find("Gamma_dut"),
               "Gamma_dut Source (0.58 0.12) Load (-0.6065 0.1289)");
  // The body starts at the carriage return that ends the first line, so putting another title
  // before it yields a complete file of another kind with the same data.
  const std::string body = text.substr(text.find('\r'));
  // Index 0 is the fundamental, so the 2nd harmonic is at index 1 and the 3rd at index 2. The
  // pulled side decides which of the two coefficient arrays is looked at.
  const HarmonicPullCase cases[] = {
      {"2nd Harmonic Load Pull data file", Load2ndHarmonicPull, "loadGamma", 1, "\u0393Ld_2nd",
       "load 2nd harmonic"},
      {"3rd Harmonic Load pull data file", Load3rdHarmonicPull, "loadGamma", 2, "\u0393Ld_3rd",
       "load 3rd harmonic"},
      {"2nd Harmonic Source Pull data file", Source2ndHarmonicPull, "sourceGamma", 1,
       "\u0393Src_2nd", "source 2nd harmonic"},
      {"3rd Harmonic Source pull data file", Source3rdHarmonicPull, "sourceGamma", 2,
       "\u0393Src_3rd", "source 3rd harmonic"},
  };
  for (const HarmonicPullCase& c : cases) {
    TempFile file(c.title + body, pullfile::test::LineEnds::Lf);
    FixedPullData pull{};
    char error[PULLFILE_ERROR_TEXT_SIZE];
    ASSERT_EQ(ReadFixedPullFile(c.kind, file.path(), &pull, error), 0) << error;
    const bool load = std::string(c.gammaKey) == "loadGamma";
    const json exported = Export({file.path()});
    ASSERT_EQ(exported["points"].size(), std::size_t(pull.pointCount)) << c.title;
    for (int k = 0; k < pull.pointCount; ++k) {
      const MeasuredPoint& p = pull.points[k];
      const std::string where = std::string(c.title) + " point " + std::to_string(k);
      // The counts say one: the pulled coefficient is beyond them.
      ASSERT_EQ(load ? p.loadGammaCount : p.sourceGammaCount, 1) << where;
      // The index is equal to or above the asserted count of 1, so code that stops at the count
      // would miss this coefficient.
      const Complex& pulled = (load ? p.loadGamma : p.sourceGamma)[c.harmonic];
      const json& point = exported["points"][k];
      // The list has to reach the pulled harmonic: two entries for the 2nd, three for the 3rd,
      // where index 1 lies between the fundamental and the pulled one.
      ASSERT_EQ(point[c.gammaKey].size(), std::size_t(c.harmonic + 1)) << where;
      EXPECT_EQ(point[c.gammaKey][c.harmonic]["re"].get<double>(), pulled.re) << where;
      EXPECT_EQ(point[c.gammaKey][c.harmonic]["im"].get<double>(), pulled.im) << where;
      ExpectClose(point["values"][std::string(c.column) + "_mag"], std::hypot(pulled.re, pulled.im),
                  where);
    }
    // The pulled values differ from point to point: not the fixed ones.
    EXPECT_NE(exported["points"][1][c.gammaKey][c.harmonic],
              exported["points"][2][c.gammaKey][c.harmonic]);
    const std::string mag = std::string(c.column) + "_mag";
    // The same column is looked for in the other outputs. The CSV heading has the unit in
    // brackets, the table is searched for the name alone, and info must have a whole line equal to
    // the text given.
    EXPECT_NE(
        Lines(RunTool({"export", file.path(), "--format", "csv"}).out)[0].find(mag + " [Mag]"),
        std::string::npos)
        << c.title;
    EXPECT_NE(Lines(RunTool({"table", file.path()}).out)[0].find(mag), std::string::npos)
        << c.title;
    EXPECT_THAT(Lines(RunTool({"info", file.path()}).out),
                ::testing::Contains("  pulled: " + std::string(c.pulled) + " (" + c.column + ")"));
    FreeFixedPullData(&pull);
  }
}

TEST(ExportJson, SweptPowerWithWaveData) {
  for (const char* file : {"swept_power_single.txt", "swept_power_multi.txt"}) {
    // The deleter frees each sweep at the end of its turn, so the second file starts from a zeroed
    // record.
    auto sweep = Heap<PowerSweepData>(FreePowerSweepData);
    char error[PULLFILE_ERROR_TEXT_SIZE];
    const std::string path = ExamplePath(file);
    ASSERT_EQ(ReadPowerSweepFile(path.c_str(), sweep.get(), error), 0) << error;
    const json exported = Export({path});
    ExpectTexts(exported, *sweep);
    EXPECT_EQ(exported["sweepStart"].get<double>(), sweep->sweepStart);
    EXPECT_EQ(exported["sweepStop"].get<double>(), sweep->sweepStop);
    EXPECT_EQ(exported["sweepPoints"], sweep->sweepPoints);
    ExpectQuantities(exported, sweep->catalog);
    ASSERT_EQ(exported["pointCount"], sweep->pointCount);
    for (int k = 0; k < sweep->pointCount; ++k) {
      ExpectPoint(exported["points"][k], sweep->points[k], sweep->catalog, false,
                  std::string(file) + " point " + std::to_string(k));
    }
  }
  const json multi = Export({ExamplePath("swept_power_multi.txt")});
  // ExpectWaves is content when record and JSON both lack waves. This makes sure that wave data
  // really reaches the JSON, on the last of the nine points.
  EXPECT_TRUE(multi["points"][8].contains("lsna"));
}

TEST(ExportJson, BiasAndToneSpacingSweeps) {
  auto bias = Heap<BiasSweepData>(FreeBiasSweepData);
  auto tone = Heap<ToneSweepData>(FreeToneSweepData);
  char error[PULLFILE_ERROR_TEXT_SIZE];
  const std::string biasPath = ExamplePath("power_vs_bias.txt");
  const std::string tonePath = ExamplePath("power_vs_tone_spacing.txt");
  // Both reads share one error buffer. That works because each ASSERT prints it before the next
  // call can write to it.
  ASSERT_EQ(ReadBiasSweepFile(biasPath.c_str(), bias.get(), error), 0) << error;
  ASSERT_EQ(ReadToneSweepFile(tonePath.c_str(), tone.get(), error), 0) << error;

  const json biasJson = Export({biasPath});
  ExpectTexts(biasJson, *bias);
  EXPECT_EQ(biasJson["biasMode"], bias->biasMode);
  EXPECT_EQ(biasJson["sweptBias"], bias->sweptBias);
  EXPECT_EQ(biasJson["biasSetting"].get<double>(), bias->biasSetting);
  ExpectQuantities(biasJson, bias->catalog);
  ASSERT_EQ(biasJson["pointCount"], bias->pointCount);
  for (int k = 0; k < bias->pointCount; ++k) {
    // The swept value is not part of the point: it stands in an array beside the points under the
    // same index, and the export joins the two in one object.
    EXPECT_EQ(biasJson["points"][k]["biasValue"].get<double>(), bias->biasValues[k]);
    ExpectPoint(biasJson["points"][k], bias->points[k], bias->catalog, false,
                "bias point " + std::to_string(k));
  }

  const json toneJson = Export({tonePath});
  ExpectTexts(toneJson, *tone);
  ExpectQuantities(toneJson, tone->catalog);
  ASSERT_EQ(toneJson["pointCount"], tone->pointCount);
  for (int k = 0; k < tone->pointCount; ++k) {
    // As with the bias, the spacing comes from an array parallel to the points.
    EXPECT_EQ(toneJson["points"][k]["toneSpacing"].get<double>(), tone->toneSpacing[k]);
    ExpectPoint(toneJson["points"][k], tone->points[k], tone->catalog, false,
                "tone point " + std::to_string(k));
  }
}

// The reader takes both records and tells through layout which one the file belongs to. Both start
// zeroed and both are released, whichever was filled, so a test need not free anything on an early
// return.
struct PlanRecords {
  SweepPlanData current{};
  SweepPlanDataOld older{};
  int32_t layout = -1;
  ~PlanRecords() {
    FreeSweepPlanData(&current);
    FreeSweepPlanDataOld(&older);
  }
};

TEST(ExportJson, CurrentSweepPlanTree) {
  PlanRecords plan;
  char error[PULLFILE_ERROR_TEXT_SIZE];
  const std::string path = ExamplePath("sweep_plan.txt");
  ASSERT_EQ(ReadSweepPlanFile(path.c_str(), &plan.current, &plan.older, &plan.layout, error), 0);
  // The tests below this line look only at the current record, so the layout must be settled
  // first.
  ASSERT_EQ(plan.layout, PULLFILE_PLAN_CURRENT);
  const SweepPlanData& p = plan.current;
  const json exported = Export({path});
  ExpectTexts(exported, p);
  EXPECT_EQ(exported["sweepCount"], p.sweepCount);
  EXPECT_EQ(exported["sweepName"][0], p.sweepName[0]);
  EXPECT_EQ(exported["sweepUnit"][1], p.sweepUnit[1]);
  EXPECT_EQ(exported["sweepKind"][1], p.sweepKind[1]);
  ExpectQuantities(exported, p.catalog);
  // Two levels: points[f][i0][i1][0][0][0][0], in nested order.
  std::size_t row = 0;
  // Walks the record's tree in the order in which the export flattens it, with row counting on
  // across frequencies. If the second level has 4 steps, the point with step0 1 and step1 0 of the
  // first frequency is row 4. The step counts are taken for each frequency, as they may differ.
  for (int f = 0; f < p.frequencyCount; ++f) {
    EXPECT_EQ(exported["frequencies"][f].get<double>(), p.frequencies[f]);
    EXPECT_EQ(exported["stepCounts"][1][f], p.stepCounts[1][f]);
    for (int i0 = 0; i0 < p.stepCounts[0][f]; ++i0) {
      for (int i1 = 0; i1 < p.stepCounts[1][f]; ++i1, ++row) {
        const json& point = exported["points"][row];
        EXPECT_EQ(point["frequencyIndex"], f);
        EXPECT_EQ(point["step0"], i0);
        EXPECT_EQ(point["step1"], i1);
        ExpectPoint(point, p.points[f][i0][i1][0][0][0][0], p.catalog, false,
                    "plan row " + std::to_string(row));
      }
    }
  }
  EXPECT_EQ(exported["rowCount"], row);
  // One row of the example was planned but not measured: 20 rows, 19 measured. ExpectPoint meets
  // it as a point that is not valid.
  EXPECT_EQ(exported["measuredCount"], row - 1);
}

TEST(ExportJson, OlderPlanAndSweptPull) {
  struct Case {
    const char* file;
    std::vector<std::string> options;
    const char* kind;
  };
  // Both files come back from the same reader in the older layout, so one set of checks serves
  // them. The kind in the JSON is what tells them apart, and the swept pull is exported with
  // --kind.
  for (const Case& c : {Case{"sweep_plan_older.txt", {}, "sweep-plan-older"},
                        Case{"swept_pull.txt", {"--kind", "swept-pull"}, "swept-pull"}}) {
    PlanRecords plan;
    char error[PULLFILE_ERROR_TEXT_SIZE];
    const std::string path = ExamplePath(c.file);
    ASSERT_EQ(ReadSweepPlanFile(path.c_str(), &plan.current, &plan.older, &plan.layout, error), 0);
    ASSERT_EQ(plan.layout, PULLFILE_PLAN_OLDER);
    const SweepPlanDataOld& p = plan.older;
    std::vector<std::string> arguments = c.options;
    arguments.push_back(path);
    const json exported = Export(arguments);
    EXPECT_EQ(exported["kind"], c.kind);
    ExpectTexts(exported, p);
    EXPECT_EQ(exported["planLayout"], PULLFILE_PLAN_OLDER);
    for (int t = 0; t < PULLFILE_TUNERS; ++t) {
      EXPECT_EQ(exported["tunerPresent"][t], p.tunerPresent[t]);
      EXPECT_EQ(exported["tunerSwept"][t], p.tunerSwept[t]);
    }
    EXPECT_EQ(exported["biasCount"], p.biasCount);
    EXPECT_EQ(exported["powerCount"], p.powerCount);
    EXPECT_EQ(exported["extraValue"].get<double>(), p.extraValue);
    EXPECT_EQ(exported["stateCounts"][1][0], p.stateCounts[1][0]);
    // Tuner 0 is not swept in these files and has no counts, which the export writes as null;
    // tuner 1 has a count for each frequency.
    EXPECT_TRUE(exported["stateCounts"][0].is_null());
    ExpectQuantities(exported, p.catalog);
    // The load tuner is the one swept: points[1][f][s][b][d].
    std::size_t row = 0;
    for (int f = 0; f < p.frequencyCount; ++f) {
      for (int s = 0; s < p.stateCounts[1][f]; ++s) {
        for (int b = 0; b < p.biasCount; ++b) {
          // The innermost count depends on frequency, state and bias together, so the row number
          // cannot be computed from fixed sizes and is counted instead. The power value is found
          // by the point's place within its own sweep.
          for (int d = 0; d < p.pointCounts[1][f][s][b]; ++d, ++row) {
            const json& point = exported["points"][row];
            EXPECT_EQ(point["state"], s);
            EXPECT_EQ(point["biasValue"].get<double>(), p.biasValues[b]);
            EXPECT_EQ(point["powerValue"].get<double>(), p.powerValues[d]);
            ExpectPoint(point, p.points[1][f][s][b][d], p.catalog, false,
                        std::string(c.file) + " row " + std::to_string(row));
          }
        }
      }
    }
    EXPECT_EQ(exported["rowCount"], row);
    // With no rows the loops would compare nothing and the test would still pass.
    EXPECT_GT(row, 0u);
  }
}

TEST(ExportJson, LabelBytesBecomeUtf8) {
  // The smallest file that reads: one position and one data line. The bytes E2 and F8 are the
  // Greek capital gamma and the degree sign in code page 437. The literal is broken after each
  // escape because a hex escape takes all hex digits that follow: "\xF8C" would be one number.
  TempFile file(
      "Load Pull data file\n! \xE2"
      "opt at 25\xF8"
      "C\nDate/time: now\nFrequency 2.1400\npositions: 1\n"
      "Gamma_dut Source (0.1 0.1) Load (0.2 0.2)\nFreq Pout_dBm\n0.5000 0.1000 2.14 30.00\n");
  const json exported = Export({file.path()});
  EXPECT_EQ(exported["label"], "\u0393opt at 25\u00B0C");
}

// Quantities the library formed from other columns are left out unless
// --derived asks for them, in JSON and CSV alike; indices are integers.
TEST(ExportJson, DerivedQuantitiesOnRequestAndIndicesAsIntegers) {
  struct Case {
    const char* file;
    std::set<std::string> derived;
  };
  for (const Case& c : {Case{"power_vs_tone_spacing.txt", {"Gt", "C/I3", "C/I5"}},
                        Case{"sweep_plan.txt", {"Gp"}}, Case{"load_pull.txt", {}}}) {
    const std::string path = ExamplePath(c.file);
    // Export always passes --derived, so this is the full list; the run below leaves the option
    // out.
    const json all = Export({path});
    const ToolRun run = RunTool({"export", "--format", "json", path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const json read = json::parse(run.out);
    std::set<std::string> left, flagged;
    // Two ways to the same set: the quantities flagged as derived, and those that remain after the
    // names of the plain export are taken away. A quantity without the flag counts as read. For
    // load_pull.txt both sets must be empty, so nothing is left out there.
    for (const json& q : all["quantities"]) {
      if (q.value("derived", false)) flagged.insert(q["name"]);
      left.insert(q["name"]);
    }
    for (const json& q : read["quantities"]) left.erase(q["name"].get<std::string>());
    EXPECT_EQ(left, c.derived) << c.file;
    EXPECT_EQ(flagged, c.derived) << c.file;
    for (const std::string& name : c.derived) {
      EXPECT_FALSE(read["points"][0]["values"].contains(name)) << c.file << " " << name;
    }
    const std::string csv = RunTool({"export", "--format", "csv", path}).out;
    const std::string csvAll = RunTool({"export", "--format", "csv", "--derived", path}).out;
    for (const std::string& name : c.derived) {
      // The comma and the bracket hold the search to a whole heading, so a short name such as Gt
      // cannot match inside a longer one. A comma always precedes, as the first column is "Valid
      // []".
      EXPECT_EQ(csv.find("," + name + " ["), std::string::npos) << c.file << " " << name;
      EXPECT_NE(csvAll.find("," + name + " ["), std::string::npos) << c.file << " " << name;
    }
  }
  const json plan = Export({ExamplePath("sweep_plan_older.txt")});
  for (const char* key : {"frequencyIndex", "tuner", "state", "biasIndex", "powerIndex"}) {
    EXPECT_TRUE(plan["points"][7][key].is_number_integer()) << key;
  }
  // The parser calls a number a float only if its text has a decimal point or an exponent, so a
  // bias value must be written with one even when it is whole.
  EXPECT_TRUE(plan["points"][7]["biasValue"].is_number_float());
}

// A missing name fails the test but does not stop it, and the result is then header.size(), which
// is no valid index. Some callers ignore the result and want only the check.
std::size_t Column(const std::vector<std::string>& header, const std::string& name) {
  const auto found = std::find(header.begin(), header.end(), name);
  EXPECT_NE(found, header.end()) << name;
  return std::size_t(found - header.begin());
}

TEST(ExportCsv, HeaderNamesTheQuantitiesWithUnits) {
  const std::string path = ExamplePath("load_pull.txt");
  const json exported = Export({path});
  const ToolRun run = RunTool({"export", path, "--format", "csv"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 1u + 13u);
  const std::vector<std::string> header = CsvCells(lines[0]);
  // The headings must follow the order of the JSON quantities, after "Valid []". The JSON was made
  // with --derived and the CSV without; they agree because this example has no derived quantities.
  std::vector<std::string> expected{"Valid []"};
  for (const json& q : exported["quantities"]) {
    expected.push_back(q["name"].get<std::string>() + " [" + q["unit"].get<std::string>() + "]");
  }
  EXPECT_EQ(header, expected);
  for (const char* cell : {"Pout [dBm]", "Gt [dB]", "Eff [%]", "I_out [mA]", "Tcase [degC]",
                           "\u0393Ld_mag [Mag]", "\u0393Ld_pha [Deg]"}) {
    Column(header, cell);
  }
  FixedPullData pull{};
  char error[PULLFILE_ERROR_TEXT_SIZE];
  ASSERT_EQ(ReadFixedPullFile(LoadPull, path.c_str(), &pull, error), 0);
  const std::size_t pout = Column(header, "Pout [dBm]");
  for (int k = 0; k < pull.pointCount; ++k) {
    const std::vector<std::string> cells = CsvCells(lines[1 + k]);
    ASSERT_EQ(cells.size(), header.size());
    EXPECT_EQ(cells[0], "1");
    EXPECT_NEAR(std::stod(cells[pout]), ToDb(pull.points[k].pout), 1e-9);
  }
  // --linear: the stored milliwatts, exactly.
  const ToolRun linear = RunTool({"export", path, "--format", "csv", "--linear"});
  const std::vector<std::string> linearLines = Lines(linear.out);
  const std::size_t poutMw = Column(CsvCells(linearLines[0]), "Pout [mW]");
  Column(CsvCells(linearLines[0]), "Gt [ratio]");
  // Without a logarithm in between, the text must parse back to the very double in the record. The
  // record is therefore freed only after this line.
  EXPECT_EQ(std::stod(CsvCells(linearLines[1])[poutMw]), pull.points[0].pout);
  FreeFixedPullData(&pull);
}

TEST(ExportCsv, PlanRowsCarryTheirStepsAndUnmeasuredRowsNoValues) {
  const std::string scratch = ScratchDirectory();
  const std::string out = scratch + "/plan.csv";
  const ToolRun run =
      RunTool({"export", ExamplePath("sweep_plan.txt"), "--format", "csv", "-o", out});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // With -o the table goes to the file and standard output stays empty.
  EXPECT_EQ(run.out, "");
  const std::vector<std::string> lines = Lines(pullfile::test::ReadWholeFile(out));
  ASSERT_EQ(lines.size(), 1u + 20u);
  const std::vector<std::string> header = CsvCells(lines[0]);
  // The plan's own columns come before the quantities: the frequency by index and by value, then
  // one step column for each sweep level.
  EXPECT_EQ(std::vector<std::string>(header.begin(), header.begin() + 5),
            (std::vector<std::string>{"Valid []", "Freq_index []", "Plan_freq [GHz]",
                                      "F0 Load Gamma step []", "Pin_avail step []"}));
  // The last row is the unmeasured one. It still names its place, frequency index 1 and power step
  // 3, and keeps the full width; its validity is 0 and its quantities are empty cells where the
  // JSON has null.
  const std::vector<std::string> last = CsvCells(lines.back());
  ASSERT_EQ(last.size(), header.size());
  EXPECT_EQ(last[0], "0");
  EXPECT_EQ(last[1], "1");
  EXPECT_EQ(last[4], "3");
  EXPECT_EQ(last[Column(header, "Pout [dBm]")], "");
}

}  // namespace
}  // namespace pullfile::tool::test
