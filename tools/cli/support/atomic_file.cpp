/*
 * Wraps file operations so that a failure comes back as false with a message naming the path and
 * the reason. A write runs Open, then Append as often as needed, then Commit, all on one
 * ReplacementFile; path_ is kept from Open for the later messages. Reading is separate and takes
 * in no more than the size found at the start.
 */
#include "atomic_file.h"

namespace lx::cli {

bool AtomicFileWriter::Open(const std::string& path, std::string& error) {
  path_ = path;
  std::string reason;
  if (file_.Create(path, reason)) return true;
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
  // Finish must succeed before PutInPlace runs, so a file whose writing failed does not replace
  // the target.
  if (!file_.Finish(reason)) {
    error = "cannot write " + path_ + ": " + reason;
    return false;
  }
  if (!file_.PutInPlace(reason)) {
    error = "cannot replace " + path_ + ": " + reason;
    return false;
  }
  return true;
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes,
                         std::string& error) {
  AtomicFileWriter writer;
  // The chain stops at the first failure, so error keeps that step's message and Commit is not
  // reached after a failed Append.
  return writer.Open(path, error) &&
         writer.Append({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, error) &&
         writer.Commit(error);
}

bool WriteFileAtomically(const std::string& path, std::string_view text, std::string& error) {
  return WriteFileAtomically(
      path, std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
      error);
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
