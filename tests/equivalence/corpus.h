// The equivalence corpus: the bundled sample, unprotected and protected, and
// generated returns made by our own writer from the sample's forms: every
// source form of the schedule, every combination of the three flags with and
// without a password, tables compressed and stored, values and texts drawn at
// random (bytes 0x01-0xFF, long texts, extreme numbers), forms repeated,
// reordered and renamed within a prefix.
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/data_flags.h"
#include "manifest.h"

namespace lx::equivalence {

struct CorpusCase {
  ManifestEntry entry;
  DataFlags flags;
  bool stored = false;
  std::set<std::string> codes;  // the form codes the return holds
};

// Writes the returns into folder; empty with the reason in error on failure.
std::vector<CorpusCase> WriteCorpus(const std::string& folder, const std::string& samplePath,
                                    const std::string& samplePasswordPath, int generated,
                                    std::string& error);

}  // namespace lx::equivalence
