#include "reference_host.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <system_error>

namespace lx::cli {
namespace {

bool Readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

std::string ExecutableFolder() {
  std::array<char, 4096> buffer{};
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (n <= 0) return {};
  return std::filesystem::path(std::string(buffer.data(), static_cast<size_t>(n)))
      .parent_path()
      .string();
}

}  // namespace

std::string ReferenceHostPath() {
  const std::string folder = ExecutableFolder();
  if (folder.empty()) return {};
  for (const char* relative : {LX_REFERENCE_HOST_NAME, LX_REFERENCE_HOST_INSTALLED}) {
    std::error_code error;
    const std::filesystem::path path =
        std::filesystem::weakly_canonical(std::filesystem::path(folder) / relative, error);
    if (!error && Readable(path.string())) return path.string();
  }
  return {};
}

std::string MissingReferenceHostLine() {
  return "cannot find the reference form-writing library " LX_REFERENCE_HOST_NAME
         " next to lximport or where it is installed; name one with --host-lib";
}

}  // namespace lx::cli
