/*
 * Turns the list of cases into tab-separated text and back. WriteManifest passes each password
 * through HexOf and ReadManifest reverses it with BytesOfHex, so a tab or line break within a
 * password cannot split a line. "-" is no hex digit and so cannot be confused with a password.
 */
#include "manifest.h"

#include <fstream>

namespace lx::equivalence {

// The cast to unsigned char keeps the index within the digits: byte 0xFC gives 15 and 12, "fc",
// where a signed char would shift to a negative index.
std::string HexOf(const std::string& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string hex;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    hex.push_back(kDigits[b >> 4]);
    hex.push_back(kDigits[b & 0xF]);
  }
  return hex;
}

// Takes lower-case digits only, as HexOf writes them. An empty string is valid and gives an empty
// password, not nullopt.
std::optional<std::string> BytesOfHex(const std::string& hex) {
  if (hex.size() % 2 != 0) return std::nullopt;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string bytes;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int high = digit(hex[i]);
    const int low = digit(hex[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<char>(high << 4 | low));
  }
  return bytes;
}

bool WriteManifest(const std::string& path, const std::vector<ManifestEntry>& entries) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const ManifestEntry& entry : entries) {
    out << entry.name << '\t' << (entry.password ? HexOf(*entry.password) : "-") << '\n';
  }
  return static_cast<bool>(out);
}

std::vector<ManifestEntry> ReadManifest(const std::string& path) {
  std::vector<ManifestEntry> entries;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t tab = line.find('\t');
    // One bad line, even a blank one, voids the whole list, so a converter never works on part of
    // it.
    if (tab == std::string::npos || tab == 0) return {};
    ManifestEntry entry;
    entry.name = line.substr(0, tab);
    const std::string field = line.substr(tab + 1);
    if (field != "-") {
      entry.password = BytesOfHex(field);
      if (!entry.password) return {};
    }
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace lx::equivalence
