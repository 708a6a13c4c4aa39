#include "batch_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <set>
#include <tuple>
#include <system_error>

#include "byte_stream.h"
#include "path_checks.h"
#include "paths.h"

namespace lx::cli {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kReturnExtension = ".ret";

// The path relative to a folder in one spelling: the folder's, then the rest.
std::string Joined(const std::string& folder, std::string_view relative) {
  if (folder == ".") return std::string(relative);
  std::string path = folder;
  // A root ("/", "C:/") ends in its separator; a drive's own folder ("C:") takes none.
  if (path.back() != '/' && path.back() != ':') path.push_back('/');
  path.append(relative);
  return path;
}

// The extension of a path's last name, in lower case: from its last dot,
// when that is not the name's first character; empty when it has none.
std::string ExtensionOf(std::string_view relative) {
  const size_t slash = relative.rfind('/');
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = relative.rfind('.');
  if (dot == std::string_view::npos || dot <= nameStart) return {};
  std::string extension(relative.substr(dot));
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return extension;
}

// What the file's first bytes make it: a return, or none with the words
// that say why. A file that cannot be read counts as a return: its
// conversion then says why, as `lximport convert` would.
BatchFileKind Classify(const std::string& path, std::string& why) {
  std::string ignored;
  const ByteStream file = ByteStream::OpenForReading(path, ignored);
  if (!file.valid()) return BatchFileKind::kReturn;
  char magic[4] = {};
  size_t got = 0;
  while (got < sizeof magic) {
    const ptrdiff_t n = file.ReadSome(magic + got, sizeof magic - got, ignored);
    if (n <= 0) break;
    got += static_cast<size_t>(n);
  }
  if (got == sizeof magic && (std::memcmp(magic, "DIVA", 4) == 0 || std::memcmp(magic, "DADA", 4) == 0)) {
    return BatchFileKind::kReturn;
  }
  why = got == 0                ? "it is empty"
        : got < sizeof magic    ? "it is too short to be a return (" + std::to_string(got) +
                                   (got == 1 ? " byte)" : " bytes)")
                                : "it starts with neither \"DIVA\" nor \"DADA\", as every return does";
  return BatchFileKind::kNotReturn;
}

void AddFolder(const BatchInput& input, uint32_t index, std::vector<BatchFile>& files) {
  const auto unreachable = [&](std::string relative, std::string why) {
    BatchFile file;
    file.input = index;
    file.relative = std::move(relative);
    file.kind = BatchFileKind::kUnreachable;
    file.why = std::move(why);
    files.push_back(std::move(file));
  };
  std::vector<std::string> pending = {std::string()};  // folders to list, relative to the INPUT
  std::vector<FolderEntry> entries;
  while (!pending.empty()) {
    const std::string folder = std::move(pending.back());
    pending.pop_back();
    std::string reason;
    if (!ListFolder(folder.empty() ? input.path : Joined(input.path, folder), entries, reason)) {
      unreachable(folder, "cannot list this folder: " + reason + "; none of its files was converted");
      continue;
    }
    for (FolderEntry& entry : entries) {
      std::string relative = folder.empty() ? entry.name : folder + "/" + entry.name;
      const bool isFolder = entry.kind == FileKind::kFolder;
      if (const std::string why = UnopenableNameReason(entry.name); !why.empty()) {
        unreachable(std::move(relative), std::string(isFolder ? "cannot open this folder: " : "cannot open this file: ") +
                                             why + "; rename it" +
                                             (isFolder ? ", and none of its files was converted" : ""));
        continue;
      }
      // A return or folder that bears a Windows device's name is kept, to
      // be told why it is not converted (a folder's files with it: Windows
      // cannot open it to list them).
      if (HasDeviceName(entry.name)) {
        BatchFile file;
        file.input = index;
        file.relative = std::move(relative);
        files.push_back(std::move(file));
        continue;
      }
      switch (entry.kind) {
        case FileKind::kFolder:
          if (!entry.link) pending.push_back(std::move(relative));  // links to folders stay unfollowed
          break;
        case FileKind::kRegular: {
          BatchFile file;
          file.input = index;
          file.relative = std::move(relative);
          file.identity = entry.identity;
          files.push_back(std::move(file));
          break;
        }
        case FileKind::kNone:
          unreachable(std::move(relative), entry.link ? "a symbolic link that leads to no file: " + entry.reason
                                                      : "cannot look at this file: " + entry.reason);
          break;
        case FileKind::kOther:  // devices, sockets, pipes
          break;
      }
    }
  }
}

// The folder's path with every link resolved, also when its last parts do
// not exist yet.
std::string Resolved(const std::string& path) {
  std::error_code failure;
  fs::path resolved = fs::weakly_canonical(fs::absolute(FileSystemPath(path), failure), failure);
  return failure ? std::string() : GenericPathText(resolved);
}

// Both paths must be resolved and passed through NameKey already. The slash added to outer stops
// "/data/input2" from counting as inside "/data/in". An empty path, which Resolved gives on
// failure, is inside nothing.
bool Inside(const std::string& inner, const std::string& outer) {
  if (inner.empty() || outer.empty()) return false;
  if (inner == outer) return true;
  const std::string prefix = outer.back() == '/' ? outer : outer + "/";
  return inner.starts_with(prefix);
}

std::string PathKey(const std::string& path) { return NameKey(AbsolutePathText(path)); }

// Every name a return writes in OUTDIR, with the file that writes it, as
// the system compares names: on Windows "a.json" and "A.json" are one file.
struct WrittenName {
  std::string name;
  std::string key;
  size_t file;
};

std::vector<WrittenName> NamesWritten(const BatchTree& tree, const std::vector<size_t>& files,
                                      std::string_view reportSuffix) {
  std::vector<WrittenName> names;
  for (const size_t i : files) {
    const BatchFile& file = tree.files[i];
    for (const std::string_view suffix : {kOutputSuffix, reportSuffix}) {
      if (suffix.empty()) continue;
      std::string name = OutputName(file, suffix);
      std::string key = NameKey(name);
      names.push_back({std::move(name), std::move(key), i});
    }
  }
  std::sort(names.begin(), names.end(),
            [](const WrittenName& a, const WrittenName& b) { return std::tie(a.key, a.file) < std::tie(b.key, b.file); });
  return names;
}

}  // namespace

std::string BatchTree::PathOf(const BatchFile& file) const {
  const BatchInput& input = inputs[file.input];
  if (!input.folder) return input.path;
  return file.relative.empty() ? input.path : Joined(input.path, file.relative);
}

std::optional<size_t> BatchTree::FileAt(const std::string& path) const {
  const FileFacts facts = LookAt(path);
  if (facts.kind == FileKind::kRegular && facts.identity.known()) {
    const auto found = byIdentity_.find(facts.identity);
    if (found != byIdentity_.end()) return found->second;
  }
  const auto found = byPath_.find(PathKey(path));
  if (found != byPath_.end()) return found->second;
  return std::nullopt;
}

bool FindBatchFiles(const std::vector<std::string>& given, BatchTree& tree, std::string& error) {
  tree = {};
  std::vector<BatchFile> found;
  for (const std::string& path : given) {
    const FileFacts facts = LookAt(path);
    if (facts.kind != FileKind::kFolder && facts.kind != FileKind::kRegular) {
      error = path + " is neither a folder nor a regular file" + (facts.missing ? ": it does not exist" : "");
      return false;
    }
    const auto index = static_cast<uint32_t>(tree.inputs.size());
    tree.inputs.push_back({path, NormalPathText(path), facts.kind == FileKind::kFolder});
    const BatchInput& input = tree.inputs.back();
    if (input.folder) {
      const size_t first = found.size();
      AddFolder(input, index, found);
      if (found.size() == first + 1 && found.back().relative.empty()) {
        error = "cannot search " + ShownPath(input.path) + ": " + found.back().why;
        return false;
      }
    } else {
      BatchFile file;
      file.input = index;
      file.relative = input.path.substr(LeafStart(input.path));
      file.identity = facts.identity;
      found.push_back(std::move(file));
    }
  }

  // Each file once: the smallest of its paths, then of its INPUTs' paths,
  // so that every order of the INPUTs (and every shard) chooses alike.
  const auto better = [&tree](const BatchFile& a, const BatchFile& b) {
    const std::string pathA = tree.PathOf(a);
    const std::string pathB = tree.PathOf(b);
    if (pathA != pathB) return pathA < pathB;
    return tree.inputs[a.input].path < tree.inputs[b.input].path;
  };
  std::map<FileIdentity, size_t> byIdentity;
  std::map<std::string, size_t> byPath;
  std::vector<bool> kept(found.size(), true);
  const auto choose = [&](size_t& chosen, size_t i) {
    if (better(found[i], found[chosen])) {
      kept[chosen] = false;
      chosen = i;
    } else {
      kept[i] = false;
    }
  };
  for (size_t i = 0; i < found.size(); ++i) {
    const BatchFile& file = found[i];
    if (file.identity.known()) {
      const auto [at, fresh] = byIdentity.try_emplace(file.identity, i);
      if (!fresh) choose(at->second, i);
    } else {
      const auto [at, fresh] = byPath.try_emplace(PathKey(tree.PathOf(file)), i);
      if (!fresh) choose(at->second, i);
    }
  }
  for (size_t i = 0; i < found.size(); ++i) {
    if (kept[i]) tree.files.push_back(std::move(found[i]));
  }
  std::sort(tree.files.begin(), tree.files.end(), [](const BatchFile& a, const BatchFile& b) {
    return std::tie(a.input, a.relative) < std::tie(b.input, b.relative);
  });

  // What each file is; then the files named like the batch's returns that
  // are none.
  std::set<std::string> returnExtensions = {std::string(kReturnExtension)};
  for (BatchFile& file : tree.files) {
    if (file.kind == BatchFileKind::kUnreachable) continue;
    // A device's name opens the device (CON waits for a key): never read.
    file.kind = HasDeviceName(file.relative) ? BatchFileKind::kReturn : Classify(tree.PathOf(file), file.why);
    if (file.isReturn()) {
      if (std::string extension = ExtensionOf(file.relative); !extension.empty()) {
        returnExtensions.insert(std::move(extension));
      }
    }
  }
  for (BatchFile& file : tree.files) {
    if (file.kind == BatchFileKind::kNotReturn && returnExtensions.count(ExtensionOf(file.relative)) != 0) {
      file.kind = BatchFileKind::kUnreadable;
    }
  }
  tree.Index();
  return true;
}

void BatchTree::Index() {
  byIdentity_.clear();
  byPath_.clear();
  for (size_t i = 0; i < files.size(); ++i) {
    if (files[i].identity.known()) byIdentity_[files[i].identity] = i;
    byPath_[PathKey(PathOf(files[i]))] = i;
  }
}

std::string OutputName(std::string_view relative, std::string_view suffix, bool wholeName) {
  const size_t slash = relative.rfind('/');
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = relative.rfind('.');
  const bool hasExtension = !wholeName && dot != std::string_view::npos && dot > nameStart;
  std::string name(relative.substr(0, hasExtension ? dot : relative.size()));
  name.append(suffix);
  return name;
}

void NameOutputs(BatchTree& tree, std::string_view reportSuffix, const std::map<size_t, bool>& keep) {
  // The returns of each folder of each INPUT, together.
  std::map<std::pair<uint32_t, std::string>, std::vector<size_t>> folders;
  for (size_t i = 0; i < tree.files.size(); ++i) {
    BatchFile& file = tree.files[i];
    if (!file.isReturn()) continue;
    const auto kept = keep.find(i);
    file.wholeName = kept != keep.end() && kept->second;
    const size_t slash = file.relative.rfind('/');
    folders[{file.input, slash == std::string::npos ? std::string() : file.relative.substr(0, slash)}].push_back(i);
  }
  for (const auto& [folder, files] : folders) {
    if (files.size() < 2) continue;
    // A whole name can meet another's short one ("a.ret.json" of "a.ret"
    // and of "a.ret.ret"): look again until no name changes.
    for (bool changed = true; changed;) {
      changed = false;
      const std::vector<WrittenName> names = NamesWritten(tree, files, reportSuffix);
      for (size_t i = 1; i < names.size(); ++i) {
        if (names[i].key != names[i - 1].key || names[i].file == names[i - 1].file) continue;
        for (const size_t file : {names[i - 1].file, names[i].file}) {
          if (tree.files[file].wholeName || keep.count(file) != 0) continue;
          tree.files[file].wholeName = true;
          changed = true;
        }
      }
    }
  }
}

bool CheckBatchNames(const BatchTree& tree, const std::string& outdir, std::string_view reportSuffix,
                     std::string& error) {
  const std::string resolvedOut = Resolved(outdir);
  for (const BatchInput& input : tree.inputs) {
    if (input.folder && Inside(NameKey(resolvedOut), NameKey(Resolved(input.path)))) {
      error = "the output folder " + outdir + " is inside the input folder " + input.given +
              ", which would then search it; choose an output folder outside every input";
      return false;
    }
  }

  std::vector<size_t> returns;
  for (size_t i = 0; i < tree.files.size(); ++i) {
    if (tree.files[i].isReturn()) returns.push_back(i);
  }
  const std::vector<WrittenName> names = NamesWritten(tree, returns, reportSuffix);
  // Every collision, not only the first, so that one run shows them all.
  std::vector<std::string> clashes;
  const auto clash = [&](const WrittenName& a, const WrittenName& b, std::string_view how) {
    clashes.push_back(ShownPath(tree.PathOf(tree.files[a.file])) + " and " +
                      ShownPath(tree.PathOf(tree.files[b.file])) + " " + std::string(how) + " " +
                      ShownPath(a.name));
  };
  for (size_t i = 1; i < names.size(); ++i) {
    if (names[i].key == names[i - 1].key && names[i].file != names[i - 1].file) {
      clash(names[i - 1], names[i], "would both write");
    }
  }
  // A name that another needs as a folder ("a.json" and "a.json/b.json").
  for (const WrittenName& entry : names) {
    for (size_t slash = entry.key.find('/'); slash != std::string::npos; slash = entry.key.find('/', slash + 1)) {
      const std::string folder = entry.key.substr(0, slash);
      const auto found = std::lower_bound(names.begin(), names.end(), folder,
                                          [](const WrittenName& a, const std::string& b) { return a.key < b; });
      if (found != names.end() && found->key == folder) {
        clash(*found, entry, "would need both a file and a folder named");
      }
    }
  }
  if (clashes.empty()) return true;
  constexpr size_t kListed = 20;
  std::string listed;
  for (size_t i = 0; i < clashes.size() && i < kListed; ++i) listed += (i == 0 ? "" : "; ") + clashes[i];
  if (clashes.size() > kListed) listed += "; and " + std::to_string(clashes.size() - kListed) + " more";
  error = listed + " in " + outdir +
          "; nothing was converted. Returns of different INPUTs, or whose names differ only in letter case "
          "where the system ignores it, cannot share an output folder: convert them in batches of their own "
          "into different output folders, or rename one of them";
  return false;
}

// InShard takes this hash modulo n, so separate runs split a batch consistently only if they
// compute the same value; changing it would move files between shards. The multiplication wraps
// modulo 2^64.
uint64_t Fnv1a64(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    // Without the cast, a byte above 0x7F would be sign-extended where char is signed and alter
    // the upper bits, giving another hash for non-ASCII names.
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace lx::cli
