// Small returns, the size real ones have: the bundled sample (unprotected and
// protected) and generated returns of 10, 70 and 300 forms, each converted
// through the exported function with a host that writes nothing. Beside each,
// in the same run and on the same body bytes, the cryptography the conversion
// cannot avoid: libgcrypt's key schedule plus CBC decryption (for the
// protected sample also the password's schedule and the key block), then the
// same with our own cipher, and one opening of the file (read and decrypt).
//
//   lx_bench_small SAMPLE.ret PROTECTED.ret PASSWORD_FILE [benchmark flags]
//
// The two sample files are the bundled sample packed by lximport pack (the
// second with the password of PASSWORD_FILE); bench/report packs them.
// Before timing, libgcrypt's decryption of each body is checked against the
// body our opening decrypts.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "base/secure_wipe.h"
#include "bench_returns.h"
#include "scratch_folder.h"
#include "gcrypt_loader.h"
#include "lximport/lximport.h"
#include "returnfile/cipher.h"
#include "returnfile/return_file.h"
#include "returnfile/return_header.h"

namespace {

constexpr std::size_t kIvOffset = 6;
constexpr std::size_t kProtectionOffset = 14;
constexpr std::size_t kKeyBlockOffset = 15;
constexpr char kProtected = 'P';

// One return file and what its cryptography needs, taken from its bytes.
struct SmallReturn {
  std::string name;
  std::string path;
  std::string password;
  std::vector<uint8_t> header;
  std::vector<uint8_t> body;  // as stored: encrypted

  bool isProtected() const { return header[kProtectionOffset] == kProtected; }
  const uint8_t* iv() const { return header.data() + kIvOffset; }
  const uint8_t* keyBlock() const { return header.data() + kKeyBlockOffset; }
  // CBC decrypts whole blocks; the tail is stored as it is.
  std::size_t wholeBytes() const { return body.size() / lx::kCipherBlockSize * lx::kCipherBlockSize; }
};

std::vector<uint8_t> ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::unique_ptr<SmallReturn> Named(std::string name, std::string path, std::string password = {}) {
  auto small = std::make_unique<SmallReturn>();
  small->name = std::move(name);
  small->path = std::move(path);
  small->password = std::move(password);
  return small;
}

bool Load(SmallReturn& small) {
  const std::vector<uint8_t> bytes = ReadAll(small.path);
  if (bytes.size() <= lx::kReturnHeaderSize) return false;
  small.header.assign(bytes.begin(), bytes.begin() + lx::kReturnHeaderSize);
  small.body.assign(bytes.begin() + lx::kReturnHeaderSize, bytes.end());
  return true;
}


const lx::bench::Gcrypt& GcryptLibrary() {
  static const lx::bench::Gcrypt library;
  return library;
}

// libgcrypt's cryptography of one opening, on data (the body's whole blocks).
// False when libgcrypt refuses a call.
bool GcryptOpening(lx::bench::Gcrypt::Handle handle, const SmallReturn& small,
                   std::span<uint8_t> data) {
  const lx::bench::Gcrypt& g = GcryptLibrary();
  uint8_t key[lx::kKeyBlockSize];
  std::memcpy(key, small.keyBlock(), sizeof key);
  if (small.isProtected()) {
    if (g.setKey(handle, small.password.data(), small.password.size()) != 0) return false;
    g.setIv(handle, small.iv(), lx::kCipherIvSize);
    if (g.decrypt(handle, key, sizeof key, nullptr, 0) != 0) return false;
  }
  if (g.setKey(handle, key, sizeof key) != 0) return false;
  g.setIv(handle, small.iv(), lx::kCipherIvSize);
  return g.decrypt(handle, data.data(), data.size(), nullptr, 0) == 0;
}

// Our cipher doing the same.
void OurOpening(lx::CipherState& state, const SmallReturn& small, std::span<uint8_t> data) {
  uint8_t key[lx::kKeyBlockSize];
  std::memcpy(key, small.keyBlock(), sizeof key);
  const lx::CipherIv iv(small.iv(), lx::kCipherIvSize);
  if (small.isProtected()) {
    lx::KeyCipher(state, reinterpret_cast<const uint8_t*>(small.password.data()),
                  small.password.size(), false);
    lx::DecryptChained(state, key, iv, false);
  }
  lx::KeyCipher(state, key, sizeof key, false);
  lx::DecryptChained(state, data, iv, false);
}

void Counters(benchmark::State& state, const SmallReturn& small) {
  state.counters["body_bytes"] = static_cast<double>(small.body.size());
}

void BM_SmallConvert(benchmark::State& state, const SmallReturn* small) {
  const char* password = small->password.c_str();
  for (auto _ : state) {
    if (TTaxToLedgix(small->path.c_str(), "/dev/null", password, LX_BENCH_HOST_PATH) != 0)
      return state.SkipWithError("the conversion failed");
  }
  Counters(state, *small);
}

void BM_SmallGcrypt(benchmark::State& state, const SmallReturn* small) {
  const lx::bench::Gcrypt& g = GcryptLibrary();
  if (!g.loaded()) return state.SkipWithError("libgcrypt.so.20 of this architecture is not installed");
  lx::bench::Gcrypt::Handle handle = nullptr;
  if (g.open(&handle, g.kBlowfish, g.kModeCbc, 0) != 0)
    return state.SkipWithError("libgcrypt has no Blowfish");

  // The reference first: libgcrypt must decrypt the body as our opening does.
  std::vector<uint8_t> data(small->body.begin(), small->body.begin() + small->wholeBytes());
  lx::ReturnFile file;
  bool swapped = false;
  const bool agrees =
      GcryptOpening(handle, *small, data) &&
      lx::OpenReturnFile(file, small->path.c_str(), small->password, nullptr, &swapped) != 0 &&
      std::equal(data.begin(), data.end(), file.body.get());
  lx::ReleaseReturnFile(file);
  if (!agrees) {
    g.close(handle);
    return state.SkipWithError("libgcrypt decrypts the body differently");
  }
  for (auto _ : state) {
    // In place, over and over: the time does not depend on the bytes.
    GcryptOpening(handle, *small, data);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  g.close(handle);
  Counters(state, *small);
}

void BM_SmallOurs(benchmark::State& state, const SmallReturn* small) {
  std::vector<uint8_t> data(small->body.begin(), small->body.begin() + small->wholeBytes());
  lx::Wiped<lx::CipherState> cipher;
  for (auto _ : state) {
    OurOpening(cipher.get(), *small, data);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  Counters(state, *small);
}

void BM_SmallOpening(benchmark::State& state, const SmallReturn* small) {
  for (auto _ : state) {
    lx::ReturnFile file;
    bool swapped = false;
    if (lx::OpenReturnFile(file, small->path.c_str(), small->password, nullptr, &swapped) == 0)
      return state.SkipWithError("the return file does not open");
    benchmark::DoNotOptimize(file.body.get());
  }
  Counters(state, *small);
}

std::string PasswordIn(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadAll(path);
  std::string text(bytes.begin(), bytes.end());
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  void* host = dlopen(LX_BENCH_HOST_PATH, RTLD_NOW);
  benchmark::Initialize(&argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SAMPLE.ret PROTECTED.ret PASSWORD_FILE [benchmark flags]\n",
                 argv[0]);
    return 2;
  }
  const lx::bench::Scratch scratch("lx-small");
  std::vector<std::unique_ptr<SmallReturn>> returns;
  returns.push_back(Named("sample", argv[1]));
  returns.push_back(Named("sample_protected", argv[2], PasswordIn(argv[3])));
  for (const uint32_t forms : {10u, 70u, 300u}) {
    const std::string path = scratch.folder() + "/forms-" + std::to_string(forms) + ".ret";
    if (scratch.folder().empty() ||
        !lx::bench::WriteFile(path, lx::bench::GeneratedFile(lx::bench::GeneratedReturn(forms)))) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
      return 1;
    }
    returns.push_back(Named("forms_" + std::to_string(forms), path));
  }
  for (const auto& small : returns) {
    if (!Load(*small)) {
      std::fprintf(stderr, "%s: cannot read %s\n", argv[0], small->path.c_str());
      return 1;
    }
    const SmallReturn* r = small.get();
    benchmark::RegisterBenchmark(("BM_SmallConvert/" + r->name).c_str(), BM_SmallConvert, r)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_SmallGcrypt/" + r->name).c_str(), BM_SmallGcrypt, r)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_SmallOurs/" + r->name).c_str(), BM_SmallOurs, r)
        ->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark(("BM_SmallOpening/" + r->name).c_str(), BM_SmallOpening, r)
        ->Unit(benchmark::kMicrosecond);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (host != nullptr) dlclose(host);
  return 0;
}
