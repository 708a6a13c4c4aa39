/*
 * Runs one conversion on real files: the bytes are written to an input path, TTaxToLedgix is timed
 * on it, and the output path is then examined. Every call reuses the same two paths, so calls on
 * one probe must not overlap.
 */
#include "conversion_probe.h"

#include <unistd.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include <nlohmann/json.hpp>

#include "lximport/lximport.h"

namespace lx::malformed {

bool IsResultCode(uint16_t code) {
  switch (code) {
    case LX_RESULT_OK:
    case LX_RESULT_FILE_ERROR:
    case LX_RESULT_OUTPUT_REFUSED:
    case LX_RESULT_BAD_RETURN:
    case LX_RESULT_HOST_NOT_LOADED:
    case LX_RESULT_HOST_INCOMPLETE:
    case LX_RESULT_BAD_PASSWORD:
      return true;
    default:
      return false;
  }
}

ConversionProbe::ConversionProbe(std::string hostLibrary) : hostLibrary_(std::move(hostLibrary)) {
  // The process id keeps parallel test programs apart. Two probes in one process would share the
  // folder, and the first one destroyed would remove it.
  folder_ = std::filesystem::temp_directory_path() /
            ("lx-malformed-" + std::to_string(static_cast<long>(getpid())));
  std::filesystem::create_directories(folder_);
  input_ = folder_ / "return.ret";
  output_ = folder_ / "output.json";
}

ConversionProbe::~ConversionProbe() {
  // With an error code remove_all reports failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

ProbeResult ConversionProbe::Convert(const std::vector<uint8_t>& file, const char* password) {
  {
    // The inner block closes the file before the conversion opens it.
    std::ofstream out(input_, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) throw std::runtime_error("cannot write " + input_.string());
  }
  std::error_code ignored;
  // An output left by the previous call would otherwise count as written by this one.
  std::filesystem::remove(output_, ignored);

  ProbeResult result;
  const auto start = std::chrono::steady_clock::now();
  result.code = TTaxToLedgix(input_.c_str(), output_.c_str(), password, hostLibrary_.c_str());
  result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  result.outputWritten = std::filesystem::exists(output_);
  if (result.outputWritten) {
    std::ifstream in(output_, std::ios::binary);
    result.outputValid = nlohmann::json::accept(in);
  }
  return result;
}

}  // namespace lx::malformed
