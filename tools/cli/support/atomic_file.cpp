#include "atomic_file.h"

namespace lx::cli {

bool AtomicFileWriter::Open(const std::string& path, std::string& error, OutputRules rules) {
  path_ = path;
  const OutputDecision decision = DecideOutput(path, rules);
  // A missing or closed folder is left to the system's own words below.
  if (!decision.writable() && decision.verdict != OutputVerdict::kNoFolder) {
    error = decision.words;
    return false;
  }
  place_ = decision.place;
  replaceReadOnly_ = rules.replaceReadOnly;
  std::string reason;
  if (file_.Create(place_, reason)) return true;
  error = "cannot create a file next to " + path + ": " + reason;
  return false;
}

bool AtomicFileWriter::Append(std::string_view bytes, std::string& error) {
  std::string reason;
  if (file_.Write(bytes.data(), bytes.size(), reason)) return true;
  error = "cannot write " + path_ + ": " + reason;
  return false;
}

bool AtomicFileWriter::Commit(std::string& error) {
  std::string reason;
  if (!file_.Finish(reason)) {
    error = "cannot write " + path_ + ": " + reason;
    return false;
  }
  // Only now, with the whole file at hand, is a read-only one let go.
  if (replaceReadOnly_ && !AllowReplacing(place_, reason)) {
    error = "cannot replace the read-only " + path_ + ": " + reason;
    return false;
  }
  if (!file_.PutInPlace(reason)) {
    error = "cannot replace " + path_ + ": " + reason;
    return false;
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error, OutputRules rules) {
  AtomicFileWriter writer;
  return writer.Open(path, error, rules) &&
         writer.Append({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, error) &&
         writer.Commit(error);
}

bool WriteFileAtomically(const std::string& path, std::string_view text, std::string& error,
                         OutputRules rules) {
  return WriteFileAtomically(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
      error, rules);
}

bool PutFileInPlace(const std::string& from, const std::string& target, OutputRules rules,
                    std::string& error, std::string_view knownFolder) {
  const OutputDecision decision = DecideOutput(target, rules, "output", knownFolder);
  if (!decision.writable()) {
    error = decision.words;
    return false;
  }
  // The finished file is whole already: it is moved over what is there,
  // which keeps a link (the place is where it leads) and, as root, the
  // replaced file's owner, and lets no one read it who could not read it
  // where it was finished.
  std::string reason;
  if (decision.readOnly && !AllowReplacing(decision.place, reason)) {
    error = "cannot replace the read-only " + target + ": " + reason;
    return false;
  }
  switch (MoveOnto(from, decision.place, reason)) {
    case MoveOutcome::kMoved:
      return true;
    case MoveOutcome::kFailed:
      error = "cannot move it into " + target + ": " + reason;
      return false;
    case MoveOutcome::kOtherVolume:
      break;  // a link to another file system: copied there instead
  }
  // No bound but the file system's: the file is this tool's own output.
  constexpr uint64_t kAnySize = uint64_t{1} << 40;
  std::string bytes;
  if (!ReadWholeFile(from, kAnySize, bytes, error)) return false;
  const std::optional<FilePermissions> permissions = PermissionsOf(from, reason);
  const NewFileAccess access(permissions && !permissions->othersMay ? NewFileAccess::Rule::kOwnerOnly
                                                                    : NewFileAccess::Rule::kNoWiderThanSource,
                             from);
  return WriteFileAtomically(target, bytes, error, rules);
}

bool ReadWholeFile(const std::string& path, uint64_t maxBytes, std::string& bytes,
                   std::string& error) {
  OpenFile file;
  std::string reason;
  if (!file.Open(path, OpenFile::Mode::kRead, reason)) {
    error = "cannot open " + path + ": " + reason;
    return false;
  }
  const std::optional<uint64_t> size = file.RegularSize();
  if (!size) {
    error = "cannot read " + path + ": not a regular file";
    return false;
  }
  if (*size > maxBytes) {
    error = "cannot read " + path + ": larger than " + std::to_string(maxBytes) + " bytes";
    return false;
  }
  bytes.assign(static_cast<size_t>(*size), '\0');
  size_t got = 0;
  while (got < bytes.size()) {
    const ptrdiff_t n = file.Read(bytes.data() + got, bytes.size() - got, reason);
    // A read may deliver fewer bytes than asked for, so got advances until the buffer is full. A
    // result of 0 or below ends the loop short, and the size comparison below then fails.
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got != bytes.size()) {
    error = "cannot read " + path + ": it changed while being read";
    return false;
  }
  return true;
}

}  // namespace lx::cli
