// The list of returns of the equivalence corpus, shared by the native test
// that writes it and the converter run on each platform: one case a line, its
// file's name and its password, the password's bytes in hex ("-" for none, so
// that an empty password stays one). Result lists use the same format with the
// result code in place of the password.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace lx::equivalence {

struct ManifestEntry {
  std::string name;                     // file name inside the corpus folder
  std::optional<std::string> password;  // nullopt: none is passed
};

std::string HexOf(const std::string& bytes);
std::optional<std::string> BytesOfHex(const std::string& hex);

bool WriteManifest(const std::string& path, const std::vector<ManifestEntry>& entries);
// Empty when the file cannot be read or a line is not "name<TAB>hex".
std::vector<ManifestEntry> ReadManifest(const std::string& path);

}  // namespace lx::equivalence
