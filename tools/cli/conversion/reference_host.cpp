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
  return std::filesystem::path(executable).parent_path().string();
}

}  // namespace

std::string ReferenceHostPath() {
  const std::string folder = ExecutableFolder();
  if (folder.empty()) return {};
  for (const char* relative : {LX_REFERENCE_HOST_NAME, LX_REFERENCE_HOST_INSTALLED}) {
    std::error_code error;
    const std::filesystem::path path =
        std::filesystem::weakly_canonical(std::filesystem::path(folder) / relative, error);
    if (!error && MayRead(path.string())) return path.string();
  }
  return {};
}

std::string MissingReferenceHostLine() {
  return "cannot find the reference form-writing library " LX_REFERENCE_HOST_NAME
         " next to lximport or where it is installed; name one with --host-lib";
}

}  // namespace lx::cli
