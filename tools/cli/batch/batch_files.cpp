#include "batch_files.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "byte_stream.h"
#include "path_checks.h"
#include "paths.h"

namespace lx::cli {
namespace {

namespace fs = std::filesystem;

// A file that cannot be read counts as a return: its conversion then says
// why, as `lximport convert` would.
bool StartsLikeReturn(const std::string& path) {
  std::string ignored;
  const ByteStream file = ByteStream::OpenForReading(path, ignored);
  if (!file.valid()) return true;
  char magic[4] = {};
  return file.ReadExactly(magic, sizeof magic) &&
         (std::memcmp(magic, "DIVA", 4) == 0 || std::memcmp(magic, "DADA", 4) == 0);
}

std::string Joined(const std::string& folder, std::string_view relative) {
  std::string path = folder;
  if (path.empty() || path.back() != '/') path.push_back('/');
  path.append(relative);
  return path;
}

bool AddFolder(const BatchInput& input, uint32_t index, std::vector<BatchFile>& files,
               std::string& error) {
  std::error_code failure;
  const size_t first = files.size();
  fs::recursive_directory_iterator it(FileSystemPath(input.given), failure);
  for (; !failure && it != fs::recursive_directory_iterator(); it.increment(failure)) {
    std::error_code ignored;
    // Folders, links to folders, devices, sockets; but a return or folder
    // that bears a Windows device's name is kept, to be told why it is not
    // converted.
    if (!it->is_regular_file(ignored) && !HasDeviceName(PathText(it->path().filename()))) continue;
    // "/" between the parts everywhere, as the results, the passwords file
    // and the shards name them.
    std::string relative = GenericPathText(it->path()).substr(input.given.size());
    relative.erase(0, relative.find_first_not_of('/'));
    files.push_back({index, std::move(relative), false});
  }
  if (failure) {
    error = "cannot search " + input.given + ": " + failure.message();
    return false;
  }
  std::sort(files.begin() + static_cast<std::ptrdiff_t>(first), files.end(),
            [](const BatchFile& a, const BatchFile& b) { return a.relative < b.relative; });
  return true;
}

// The folder's path with every link resolved, also when its last parts do
// not exist yet.
std::string Resolved(const std::string& path) {
  std::error_code failure;
  fs::path resolved = fs::weakly_canonical(fs::absolute(FileSystemPath(path), failure), failure);
  return failure ? std::string() : GenericPathText(resolved);
}

bool Inside(const std::string& inner, const std::string& outer) {
  if (inner.empty() || outer.empty()) return false;
  if (inner == outer) return true;
  const std::string prefix = outer.back() == '/' ? outer : outer + "/";
  return inner.starts_with(prefix);
}

}  // namespace

std::string BatchTree::PathOf(const BatchFile& file) const {
  const BatchInput& input = inputs[file.input];
  return input.folder ? Joined(input.given, file.relative) : input.given;
}

bool FindBatchFiles(const std::vector<std::string>& given, BatchTree& tree, std::string& error) {
  tree = {};
  for (const std::string& path : given) {
    std::error_code failure;
    const fs::file_status status = fs::status(FileSystemPath(path), failure);
    if (failure || !(fs::is_directory(status) || fs::is_regular_file(status))) {
      error = path + " is neither a folder nor a regular file" +
              (failure ? ": " + failure.message() : std::string());
      return false;
    }
    const auto index = static_cast<uint32_t>(tree.inputs.size());
    tree.inputs.push_back({path, fs::is_directory(status)});
    if (tree.inputs.back().folder) {
      if (!AddFolder(tree.inputs.back(), index, tree.files, error)) return false;
    } else {
      tree.files.push_back({index, PathText(FileSystemPath(path).filename()), false});
    }
  }
  // A device's name opens the device (CON waits for a key): never read.
  for (BatchFile& file : tree.files) {
    file.isReturn = HasDeviceName(file.relative) || StartsLikeReturn(tree.PathOf(file));
  }
  return true;
}

std::string OutputName(std::string_view relative, std::string_view suffix) {
  const size_t slash = relative.rfind('/');
  const size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const size_t dot = relative.rfind('.');
  const bool hasExtension = dot != std::string_view::npos && dot > nameStart;
  std::string name(relative.substr(0, hasExtension ? dot : relative.size()));
  name.append(suffix);
  return name;
}

bool CheckBatchNames(const BatchTree& tree, const std::string& outdir, std::string_view reportSuffix,
                     std::string& error) {
  const std::string resolvedOut = Resolved(outdir);
  for (const BatchInput& input : tree.inputs) {
    if (input.folder && Inside(NameKey(resolvedOut), NameKey(Resolved(input.given)))) {
      error = "the output folder " + outdir + " is inside the input folder " + input.given +
              ", which would then search it; choose an output folder outside every input";
      return false;
    }
  }

  // Every name a return writes, with the file that writes it.
  // Names are compared as the system compares them: on Windows "a.json" and
  // "A.json" are one file.
  struct Name {
    std::string name;
    std::string key;
    size_t file;
  };
  std::vector<Name> names;
  auto add = [&names](std::string name, size_t file) {
    std::string key = NameKey(name);
    names.push_back({std::move(name), std::move(key), file});
  };
  for (size_t i = 0; i < tree.files.size(); ++i) {
    const BatchFile& file = tree.files[i];
    if (!file.isReturn) continue;
    add(OutputName(file.relative, kOutputSuffix), i);
    if (!reportSuffix.empty()) add(OutputName(file.relative, reportSuffix), i);
  }
  std::sort(names.begin(), names.end(), [](const Name& a, const Name& b) { return a.key < b.key; });
  auto clash = [&](const Name& a, const Name& b, std::string_view how) {
    error = tree.PathOf(tree.files[a.file]) + " and " + tree.PathOf(tree.files[b.file]) + " " +
            std::string(how) + " " + a.name + " in " + outdir +
            "; convert them into different output folders";
    return false;
  };
  for (size_t i = 1; i < names.size(); ++i) {
    if (names[i].key == names[i - 1].key) return clash(names[i - 1], names[i], "would both write");
  }
  // A name that another needs as a folder ("a.json" and "a.json/b.json").
  for (const Name& entry : names) {
    for (size_t slash = entry.key.find('/'); slash != std::string::npos;
         slash = entry.key.find('/', slash + 1)) {
      const std::string folder = entry.key.substr(0, slash);
      const auto found = std::lower_bound(names.begin(), names.end(), folder,
                                          [](const Name& a, const std::string& b) { return a.key < b; });
      if (found != names.end() && found->key == folder) {
        return clash(*found, entry, "would need both a file and a folder named");
      }
    }
  }
  return true;
}

uint64_t Fnv1a64(std::string_view bytes) {
  uint64_t hash = 0xcbf29ce484222325ULL;
  for (const char c : bytes) {
    hash ^= static_cast<uint8_t>(c);
    hash *= 0x100000001b3ULL;
  }
  return hash;
}

}  // namespace lx::cli
