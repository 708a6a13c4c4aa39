// A decryption-bound conversion: the return of stored text pools
// (StoredPoolsReturn, 32 MiB of pools) converted through ConvertReturn, against
// our own chained decryption of the same body bytes in the plain byte order,
// and against reading and decrypting the file alone (one opening). Their ratio
// is what the conversion costs beyond the decryption it cannot avoid.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/secure_wipe.h"
#include "base/trace.h"
#include "bench_returns.h"
#include "entry/conversion_entry.h"
#include "returnfile/cipher.h"
#include "returnfile/return_file.h"
#include "returnfile/return_header.h"

namespace {

struct StoredFile {
  std::string folder;
  std::string path;
  uint32_t bodySize = 0;

  StoredFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "lx-stored-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder = pattern;
    const std::vector<uint8_t> file = lx::bench::GeneratedFile(
        lx::bench::StoredPoolsReturn(lx::bench::kStoredPoolBytes), {.stored = true});
    if (!lx::bench::WriteFile(folder + "/stored.ret", file)) return;
    path = folder + "/stored.ret";
    bodySize = static_cast<uint32_t>(file.size() - lx::kReturnHeaderSize);
  }
  StoredFile(const StoredFile&) = delete;
  StoredFile& operator=(const StoredFile&) = delete;
  ~StoredFile() {
    std::error_code ignored;
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
  }
};

const StoredFile& File() {
  static const StoredFile file;
  return file;
}

void Bytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * File().bodySize);
  state.counters["body_bytes"] = File().bodySize;
}

void BM_ConvertStored(benchmark::State& state) {
  if (File().path.empty()) return state.SkipWithError("cannot write the return file");
  for (auto _ : state) {
    if (lx::ConvertReturn(File().path.c_str(), "/dev/null", "", LX_BENCH_HOST_PATH,
                          lx::SilentTrace()) != 0)
      return state.SkipWithError("the conversion failed");
  }
  Bytes(state);
}
BENCHMARK(BM_ConvertStored)->Unit(benchmark::kMillisecond);

void BM_ReadAndDecryptStored(benchmark::State& state) {
  if (File().path.empty()) return state.SkipWithError("cannot write the return file");
  for (auto _ : state) {
    lx::ReturnFile file;
    bool swapped = false;
    if (lx::OpenReturnFile(file, File().path.c_str(), {}, nullptr, &swapped) == 0)
      return state.SkipWithError("the return file does not open");
    benchmark::DoNotOptimize(file.body.get());
  }
  Bytes(state);
}
BENCHMARK(BM_ReadAndDecryptStored)->Unit(benchmark::kMillisecond);

// The body's bytes decrypted in place, over and over: the time does not depend
// on them, only on their number.
void BM_DecryptStoredBody(benchmark::State& state) {
  if (File().path.empty()) return state.SkipWithError("cannot write the return file");
  std::vector<uint8_t> body(File().bodySize, 0x5A);
  const uint8_t key[lx::kKeyBlockSize] = {1, 2, 3};
  const uint8_t iv[lx::kCipherIvSize] = {4, 5, 6};
  lx::Wiped<lx::CipherState> cipher;
  lx::KeyCipher(cipher.get(), key, sizeof key, false);
  for (auto _ : state) {
    lx::DecryptChained(cipher.get(), body, lx::CipherIv(iv, sizeof iv), false);
    benchmark::DoNotOptimize(body.data());
    benchmark::ClobberMemory();
  }
  Bytes(state);
}
BENCHMARK(BM_DecryptStoredBody)->Unit(benchmark::kMillisecond);

}  // namespace
