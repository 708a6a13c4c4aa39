// Writing an output file whole or not at all: the bytes go to a temporary
// file in the same folder, which is renamed over the target only once it is
// complete, so a failure never leaves a half-written file behind.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "files.h"
#include "path_checks.h"

namespace lx::cli {

// The same, for a file written piece by piece: Commit renames it into place;
// without a successful Commit the temporary file is removed again.
class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Refused, with the reason, where DecideOutput refuses the path; a link
  // is followed and its target replaced.
  bool Open(const std::string& path, std::string& error, OutputRules rules = {});
  bool Append(std::string_view bytes, std::string& error);
  bool Commit(std::string& error);

 private:
  std::string path_;   // as given, for the words
  std::string place_;  // the file replaced: the path, or where its links lead
  bool replaceReadOnly_ = false;
  ReplacementFile file_;
};

// False with the reason in error; the target is then as it was before.
bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error, OutputRules rules = {});
bool WriteFileAtomically(const std::string& path, std::string_view text, std::string& error,
                         OutputRules rules = {});

// Puts a finished file (made by another process, in a folder of the same
// file system) at target, as DecideOutput allows: moved there, over what is
// there, following a link, with a replaced file's owner kept when run as
// root; where a link leads to another file system, copied there through a
// replacement in its folder that lets no one read the copy whom the
// finished file did not let read it.
// False with the reason in error; from is left for the caller to remove.
// knownFolder as DecideOutput takes it.
bool PutFileInPlace(const std::string& from, const std::string& target, OutputRules rules,
                    std::string& error, std::string_view knownFolder = {});

// The whole file, or false with the reason in error. Files above maxBytes are
// refused before anything is read.
bool ReadWholeFile(const std::string& path, uint64_t maxBytes, std::string& bytes,
                   std::string& error);

}  // namespace lx::cli
