// The column header mapping splits its line into tokens once.  Names must
// be found exactly where a whole-token search of the line finds them: at
// the line's ends, next to every delimiter, past a closing CR LF, and on
// lines with more columns than the token table holds.
#include <gtest/gtest.h>

#include <string>

#include "core/catalog.h"
#include "core/header_map.h"
#include "core/text.h"

namespace pullfile {
namespace {

// Every mapped entry's flag against the whole-token search of the line.
void ExpectMappedAsTokenSearch(const std::string& line) {
  ParameterCatalog source, output;
  BuildParameterCatalog(&source);
  output = source;
  ColumnMap map;
  MapColumnHeader(source, line.c_str(), &output, &map);
  const struct {
    int index;
    const char* name;
  } columns[] = {{entry::kFreq, "Freq"},
                 {entry::kPout, "Pout_dBm"},
                 {entry::kPinAvail, "Pin_avail_dBm"},
                 {entry::kVSupply, "Vout_v"},
                 {entry::kTransPha, "trans_phase"}};
  for (const auto& c : columns) {
    const bool expected = FindToken(line.c_str(), c.name) != nullptr;
    EXPECT_EQ(IsPresent(output.entries[c.index]), expected) << c.name << " in <" << line << ">";
  }
  EXPECT_EQ(map.effColumn != 0, FindToken(line.c_str(), "Eff_%") != nullptr) << line;
}

TEST(HeaderTokens, FindNamesWhereTheTokenSearchFindsThem) {
  const char* const lines[] = {
      "Freq Pout_dBm", " ,Freq,\tPout_dBm\n",       "freq POUT_DBM\r\n",     "Freq\r Pout_dBm\r",
      "Freq\r\n\r\n",  "Frequency Pout_dBmX Eff_%", "Pin_avail_dBm,Eff_%\n", "",
      "\r\n",          "Vout_v\ttrans_phase Freq",  "Freq\nPout_dBm",        "XFreq Freq_ Pout_dB",
  };
  for (const char* line : lines) ExpectMappedAsTokenSearch(line);
}

TEST(HeaderTokens, LinesWithHundredsOfColumnsStillMap) {
  for (int filler : {254, 255, 256, 257, 600}) {
    std::string line;
    for (int i = 0; i < filler; ++i) line += "col" + std::to_string(i) + " ";
    ExpectMappedAsTokenSearch(line + "Freq Eff_% Pout_dBm\r\n");
    ExpectMappedAsTokenSearch("Pout_dBm " + line + "trans_phase");
  }
}

}  // namespace
}  // namespace pullfile
