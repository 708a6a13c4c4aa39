// Converts one return file through the exported TTaxToLedgix with the
// reference form-writing library, as the host does, and reports what came of
// it: the result code, the time taken, and whether an output return was
// written and holds valid JSON.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace lx::malformed {

struct ProbeResult {
  uint16_t code = 0;
  double seconds = 0.0;
  bool outputWritten = false;
  bool outputValid = false;  // parses as JSON (only meaningful when written)
};

// The result codes TTaxToLedgix may answer, and nothing else.
bool IsResultCode(uint16_t code);

class ConversionProbe {
 public:
  // Works in a fresh folder of its own under the system's temporary folder,
  // removed again with the probe.
  explicit ConversionProbe(std::string hostLibrary);
  ~ConversionProbe();
  ConversionProbe(const ConversionProbe&) = delete;
  ConversionProbe& operator=(const ConversionProbe&) = delete;

  ProbeResult Convert(const std::vector<uint8_t>& file, const char* password);

 private:
  std::string hostLibrary_;
  std::filesystem::path folder_;
  std::filesystem::path input_;
  std::filesystem::path output_;
};

}  // namespace lx::malformed
