/*
 * Tries the candidates in a fixed order and returns the first that resolves and can be read. An
 * unknown executable path ends in the same empty result as finding no library.
 */
#include "reference_host.h"

#include <filesystem>
#include <system_error>

#include "files.h"
#include "paths.h"

namespace lx::cli {
namespace {

std::string ExecutableFolder() {
  const std::string executable = RunningExecutablePath();
  if (executable.empty()) return {};
  return PathText(FileSystemPath(executable).parent_path());
}

}  // namespace

std::string ReferenceHostPath() {
  const std::string folder = ExecutableFolder();
  if (folder.empty()) return {};
  for (const char* relative : {LX_REFERENCE_HOST_NAME, LX_REFERENCE_HOST_INSTALLED}) {
    std::error_code error;
    // weakly_canonical also accepts a path that does not exist, so MayRead has to decide whether
    // there is a file to use.
    const std::filesystem::path path =
        std::filesystem::weakly_canonical(FileSystemPath(folder) / relative, error);
    if (!error && MayRead(PathText(path))) return PathText(path);
  }
  return {};
}

std::string MissingReferenceHostLine() {
  return "cannot find the reference form-writing library " LX_REFERENCE_HOST_NAME
         " next to lximport or where it is installed; name one with --host-lib";
}

}  // namespace lx::cli
