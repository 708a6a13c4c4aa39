#include "path_checks.h"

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

std::optional<std::string> ReturnPathProblem(const std::string& path) {
  const FileFacts facts = LookAt(path);
  if (facts.kind == FileKind::kNone) {
    if (facts.missing) return "there is no file " + path;
    return "cannot look at " + path + "; check the path and its folders' permissions";
  }
  if (facts.kind == FileKind::kFolder) return path + " is a folder, not a return file";
  std::string ignored;
  if (!OpenFile().Open(path, OpenFile::Mode::kRead, ignored)) {
    return "you may not read " + path + "; check its permissions";
  }
  if (facts.kind == FileKind::kRegular && facts.size == 0) return path + " is empty: it holds no return";
  return std::nullopt;
}

std::optional<std::string> OutputPathProblem(const std::string& path, std::string_view what) {
  const std::string named(what);
  if (LookAt(path).kind == FileKind::kFolder) {
    return "the " + named + " " + path + " is a folder; name a file in it";
  }
  const std::string folder = Split(path).first;
  if (LookAt(folder).kind != FileKind::kFolder) {
    return "the " + named + "'s folder " + folder + " does not exist; make it first";
  }
  if (!MayWriteInto(folder)) {
    return "you may not write into the " + named + "'s folder " + folder + "; check its permissions";
  }
  return std::nullopt;
}

}  // namespace lx::cli
