// Walks every record the library fills, heap trees included, and turns it
// into one byte string: the record's own bytes with its pointers blanked,
// followed by the contents of every block hung from it, in tree order.
// Two reads of the same file give equal strings; walking also touches every
// element the record claims to hold, so a sanitizer build catches a tree
// that is smaller than its counts say.
#pragma once

#include <cstdint>
#include <string>

#include "pullfile/pullfile.h"

namespace pullfile::test {

std::string Digest(const FixedPullData& data);
std::string Digest(const PowerSweepData& data);
std::string Digest(const BiasSweepData& data);
std::string Digest(const ToneSweepData& data);
std::string Digest(const SweepPlanData& data);
std::string Digest(const SweepPlanDataOld& data);

// The same walk without keeping the bytes (for fuzzing): every element is
// still read, and a checksum of a few bytes of each comes back.
std::uint64_t Touch(const FixedPullData& data);
std::uint64_t Touch(const PowerSweepData& data);
std::uint64_t Touch(const BiasSweepData& data);
std::uint64_t Touch(const ToneSweepData& data);
std::uint64_t Touch(const SweepPlanData& data);
std::uint64_t Touch(const SweepPlanDataOld& data);

}  // namespace pullfile::test
