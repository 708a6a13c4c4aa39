// Writing an output file whole or not at all: the bytes go to a temporary
// file in the same folder, which is renamed over the target only once it is
// complete, so a failure never leaves a half-written file behind.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files.h"

namespace lx::cli {

// The same, for a file written piece by piece: Commit renames it into place;
// without a successful Commit the temporary file is removed again.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  bool Open(const std::string& path, std::string& error);
  bool Append(std::string_view bytes, std::string& error);
  bool Commit(std::string& error);

 private:
  std::string path_;
  ReplacementFile file_;
};

// False with the reason in error; the target is then as it was before.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error);
bool WriteFileAtomically(const std::string& path, std::string_view text, std::string& error);

// The whole file, or false with the reason in error. Files above maxBytes are
// refused before anything is read.
bool ReadWholeFile(const std::string& path, uint64_t maxBytes, std::string& bytes,
                   std::string& error);

}  // namespace lx::cli
