#include "return_facts.h"

#include <cstdio>
#include <memory>

#include "paths.h"

namespace lx::cli {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

ReturnFacts LookAtReturn(const std::string& path) {
  ReturnFacts facts;
  facts.path = path;
  // Which file it is is never asked of a return's facts.
  facts.file = LookAtWithoutIdentity(path);
  // Opened as the library opens it, by the system's own name, which on
  // Windows reaches any file whatever the code page.
  const NativePath native = ToNativePath(path);
  const std::unique_ptr<std::FILE, FileCloser> file(FileName(native.c_str()).OpenForReading());
  facts.opened = file != nullptr;
  facts.containerRead = ReadContainerInfo(file.get(), facts.container) == 1;
  return facts;
}

std::optional<std::string> ReturnPathProblem(const ReturnFacts& facts) {
  const std::string& path = facts.path;
  if (facts.file.kind == FileKind::kNone) {
    if (facts.file.missing) return "there is no file " + path;
    return "cannot look at " + path + "; check the path and its folders' permissions";
  }
  if (facts.file.kind == FileKind::kFolder) return path + " is a folder, not a return file";
  if (!facts.opened) return "you may not read " + path + "; check its permissions";
  if (facts.file.kind == FileKind::kRegular && facts.file.size == 0) return path + " is empty: it holds no return";
  return std::nullopt;
}

}  // namespace lx::cli
