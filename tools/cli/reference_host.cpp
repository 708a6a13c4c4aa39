/*
 * Finds the library by trying the running executable's folder first and the build's path second,
 * and returns the first one this process can read.
 */
#include "reference_host.h"

#include <unistd.h>

#include <array>
#include <filesystem>

namespace lx::cli {
namespace {

bool Readable(const std::string& path) { return ::access(path.c_str(), R_OK) == 0; }

std::string ExecutableFolder() {
  std::array<char, 4096> buffer{};
  const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  // readlink writes no terminator, so n sets the length; a failure gives an empty folder, which
  // skips the first place.
  if (n <= 0) return {};
  return std::filesystem::path(std::string(buffer.data(), static_cast<size_t>(n)))
      .parent_path()
      .string();
}

}  // namespace

std::string ReferenceHostPath() {
  const std::string folder = ExecutableFolder();
  if (!folder.empty()) {
    const std::string beside = folder + "/" + LX_REFERENCE_HOST_NAME;
    if (Readable(beside)) return beside;
  }
  if (Readable(LX_REFERENCE_HOST_BUILD_PATH)) return LX_REFERENCE_HOST_BUILD_PATH;
  return {};
}

}  // namespace lx::cli
