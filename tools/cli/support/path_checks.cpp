#include "path_checks.h"

#include <algorithm>

namespace lx::cli {
namespace {

struct Identity {
  bool known = false;
  FileIdentity file;
  std::string leaf;  // for a file not yet made: its name in the folder identified

  // Two names not yet made in one folder are one file when the system takes
  // them for one (on Windows, letter case does not tell them apart).
  bool operator==(const Identity& other) const {
    return known == other.known && file == other.file && NameKey(leaf) == NameKey(other.leaf);
  }
};

// The folder a path's last name is in, and that name. A root ("/", "Z:\")
// and a drive ("Z:") keep their separator; any other folder drops it.
std::pair<std::string, std::string> Split(const std::string& path) {
  const size_t start = LeafStart(path);
  if (start == 0) return {".", path};
  std::string folder = path.substr(0, start);
  const bool root = start == 1 || folder[start - 2] == ':' || folder.back() == ':';
  if (!root) folder.pop_back();
  return {folder, path.substr(start)};
}

Identity IdentityOf(const std::string& path) {
  const FileFacts file = LookAt(path);
  if (file.kind != FileKind::kNone) return {true, file.identity, {}};
  const auto [folder, leaf] = Split(path);
  const FileFacts holder = LookAt(folder);
  if (holder.kind != FileKind::kNone) return {true, holder.identity, leaf};
  return {};
}

}  // namespace

bool SameFile(const std::string& a, const std::string& b) {
  if (a == b) return true;
  const Identity first = IdentityOf(a);
  return first.known && first == IdentityOf(b);
}

std::optional<FileIdentity> ExistingFileKey(const std::string& path) {
  const FileFacts facts = LookAt(path);
  if (facts.kind == FileKind::kNone) return std::nullopt;
  return facts.identity;
}

std::string FolderOf(const std::string& path) { return Split(path).first; }

namespace {

// What the entry is, in the words that follow its path.
std::string WhatItIs(EntryKind kind) {
  switch (kind) {
    case EntryKind::kCharDevice: return "is a device (a character device)";
    case EntryKind::kBlockDevice: return "is a device (a block device, a disk)";
    case EntryKind::kFifo: return "is a FIFO (a named pipe)";
    case EntryKind::kSocket: return "is a socket";
    default: return "is not a regular file";
  }
}

}  // namespace

OutputDecision DecideOutput(const std::string& path, OutputRules rules, std::string_view what,
                            std::string_view knownFolder) {
  const std::string named(what);
  const OutputEntry entry = LookAtOutput(path);
  OutputDecision decision;
  decision.place = entry.place;
  const auto refuse = [&decision](OutputVerdict verdict, std::string words) {
    decision.verdict = verdict;
    decision.words = std::move(words);
    return decision;
  };
  if (entry.reservedName) {
    decision.reservedName = true;
    return refuse(OutputVerdict::kNotAFile, path + " is a name Windows keeps for a device (CON, NUL, AUX, PRN, "
                                                   "COM1..., LPT1..., also with an extension); choose another name");
  }
  switch (entry.kind) {
    case EntryKind::kFolder:
      return refuse(OutputVerdict::kFolder, "the " + named + " " + path + " is a folder; name a file in it");
    case EntryKind::kCharDevice:
    case EntryKind::kBlockDevice:
    case EntryKind::kFifo:
    case EntryKind::kSocket:
      return refuse(OutputVerdict::kNotAFile, path + " " + WhatItIs(entry.kind) +
                                                  ", not a file; an output is only ever written to a file");
    case EntryKind::kUnknown:
      return refuse(OutputVerdict::kUnknown,
                    "cannot look at " + path + "; check the path and its folders' permissions");
    case EntryKind::kMissing:
      if (entry.link) {
        return refuse(OutputVerdict::kDanglingLink,
                      path + " is a symbolic link to " + (entry.linkTarget.empty() ? "a file" : entry.linkTarget) +
                          ", which does not exist; an output is not written through a link that leads nowhere");
      }
      break;
    case EntryKind::kRegular:
      if (entry.readOnly && !rules.replaceReadOnly) {
        return refuse(OutputVerdict::kReadOnly, path + " is read-only; remove it or make it writable first");
      }
      decision.readOnly = entry.readOnly;
      break;
  }
  // The new file is made beside the file it replaces.
  const std::string folder = Split(entry.place).first;
  if (!knownFolder.empty() && folder == knownFolder) return decision;
  // The folder of an existing file is there: whether it takes new files is
  // all there is to ask (on Windows each look at it opens it once more).
  if (entry.kind != EntryKind::kRegular && LookAt(folder).kind != FileKind::kFolder) {
    return refuse(OutputVerdict::kNoFolder, "the " + named + "'s folder " + folder + " does not exist; make it first");
  }
  if (!MayWriteInto(folder)) {
    return refuse(OutputVerdict::kNoFolder,
                  "you may not write into the " + named + "'s folder " + folder + "; check its permissions");
  }
  return decision;
}

std::optional<std::string> OutputPathProblem(const std::string& path, std::string_view what) {
  OutputDecision decision = DecideOutput(path, {}, what);
  if (decision.writable()) return std::nullopt;
  return std::move(decision.words);
}

bool HasDeviceName(const std::string& path) {
  for (size_t start = 0; start <= path.size();) {
    const size_t end = std::min(path.find_first_of("/\\", start), path.size());
    if (IsReservedDeviceName(path.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

void RemoveStaleOutput(const std::string& path) {
  const OutputEntry entry = LookAtOutput(path);
  if (entry.link || entry.kind != EntryKind::kRegular || entry.readOnly) return;
  RemoveFile(path);
}

}  // namespace lx::cli
