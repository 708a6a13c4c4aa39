// Chained decryption of a 1 MiB body: ours in both byte-order variants against
// OpenSSL's and libgcrypt's Blowfish in CBC mode, all keyed with the same
// 56-byte key and vector. Before timing, the plain variant's output is checked
// against both references on the same bytes (libgcrypt's only where its runtime
// library loads: its benchmark then reports why it did not run). The references know only the
// plain variant (they cannot start from byte-reversed tables); the swapped
// variant is timed on the same bytes, as its cost does not depend on them.
#define OPENSSL_SUPPRESS_DEPRECATED  // the low-level BF_* interface
#include <benchmark/benchmark.h>
#include <openssl/blowfish.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "base/secure_wipe.h"
#include "gcrypt_loader.h"
#include "returnfile/cipher.h"
#include "returnfile/return_header.h"

namespace {

constexpr std::size_t kBodySize = std::size_t{1} << 20;

struct Material {
  std::vector<uint8_t> key = std::vector<uint8_t>(lx::kKeyBlockSize);
  uint8_t iv[lx::kCipherIvSize] = {};
  std::vector<uint8_t> body = std::vector<uint8_t>(kBodySize);

  Material() {
    std::mt19937 random(1013);
    for (uint8_t& byte : key) byte = static_cast<uint8_t>(random());
    for (uint8_t& byte : iv) byte = static_cast<uint8_t>(random());
    for (uint8_t& byte : body) byte = static_cast<uint8_t>(random());
  }
};

const Material& Bytes() {
  static const Material material;
  return material;
}

std::vector<uint8_t> Ours(const std::vector<uint8_t>& data, bool swapped) {
  lx::Wiped<lx::CipherState> state;
  lx::KeyCipher(state.get(), Bytes().key.data(), Bytes().key.size(), swapped);
  std::vector<uint8_t> out = data;
  lx::DecryptChained(state.get(), out, lx::CipherIv(Bytes().iv, lx::kCipherIvSize), swapped);
  return out;
}

std::vector<uint8_t> OpenSsl(const std::vector<uint8_t>& data) {
  BF_KEY key;
  BF_set_key(&key, static_cast<int>(Bytes().key.size()), Bytes().key.data());
  uint8_t iv[lx::kCipherIvSize];
  std::memcpy(iv, Bytes().iv, sizeof iv);
  std::vector<uint8_t> out(data.size());
  BF_cbc_encrypt(data.data(), out.data(), static_cast<long>(data.size()), &key, iv, BF_DECRYPT);
  return out;
}

const lx::bench::Gcrypt& GcryptLibrary() {
  static const lx::bench::Gcrypt library;
  return library;
}

lx::bench::Gcrypt::Handle OpenGcrypt() {
  const lx::bench::Gcrypt& g = GcryptLibrary();
  lx::bench::Gcrypt::Handle handle = nullptr;
  if (!g.loaded()) return nullptr;
  if (g.open(&handle, g.kBlowfish, g.kModeCbc, 0) != 0) return nullptr;
  if (g.setKey(handle, Bytes().key.data(), Bytes().key.size()) != 0) {
    g.close(handle);
    return nullptr;
  }
  return handle;
}

std::vector<uint8_t> Gcrypt(const std::vector<uint8_t>& data) {
  const lx::bench::Gcrypt& g = GcryptLibrary();
  lx::bench::Gcrypt::Handle handle = OpenGcrypt();
  std::vector<uint8_t> out = data;
  if (handle == nullptr) return {};
  g.setIv(handle, Bytes().iv, sizeof Bytes().iv);
  g.decrypt(handle, out.data(), out.size(), nullptr, 0);
  g.close(handle);
  return out;
}

bool ReferencesAgree(benchmark::State& state) {
  const std::vector<uint8_t> ours = Ours(Bytes().body, false);
  const bool gcryptDiffers = GcryptLibrary().loaded() && ours != Gcrypt(Bytes().body);
  if (ours != OpenSsl(Bytes().body) || gcryptDiffers) {
    state.SkipWithError("the references decrypt the body differently");
    return false;
  }
  return true;
}

void BM_DecryptOurs(benchmark::State& state) {
  if (!ReferencesAgree(state)) return;
  const bool swapped = state.range(0) != 0;
  lx::Wiped<lx::CipherState> cipher;
  lx::KeyCipher(cipher.get(), Bytes().key.data(), Bytes().key.size(), swapped);
  std::vector<uint8_t> data = Bytes().body;
  const lx::CipherIv iv(Bytes().iv, lx::kCipherIvSize);
  for (auto _ : state) {
    // In place, as the body is; the time does not depend on the bytes.
    lx::DecryptChained(cipher.get(), data, iv, swapped);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBodySize);
}
BENCHMARK(BM_DecryptOurs)->ArgName("swapped")->Arg(0)->Arg(1);

void BM_DecryptOpenSsl(benchmark::State& state) {
  if (!ReferencesAgree(state)) return;
  BF_KEY key;
  BF_set_key(&key, static_cast<int>(Bytes().key.size()), Bytes().key.data());
  std::vector<uint8_t> data = Bytes().body;
  for (auto _ : state) {
    uint8_t iv[lx::kCipherIvSize];
    std::memcpy(iv, Bytes().iv, sizeof iv);
    BF_cbc_encrypt(data.data(), data.data(), static_cast<long>(data.size()), &key, iv, BF_DECRYPT);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBodySize);
}
BENCHMARK(BM_DecryptOpenSsl);

void BM_DecryptGcrypt(benchmark::State& state) {
  if (!ReferencesAgree(state)) return;
  const lx::bench::Gcrypt& g = GcryptLibrary();
  if (!g.loaded()) {
    state.SkipWithError("libgcrypt.so.20 of this architecture is not installed");
    return;
  }
  lx::bench::Gcrypt::Handle handle = OpenGcrypt();
  if (handle == nullptr) {
    state.SkipWithError("libgcrypt has no Blowfish");
    return;
  }
  std::vector<uint8_t> data = Bytes().body;
  for (auto _ : state) {
    g.setIv(handle, Bytes().iv, sizeof Bytes().iv);
    g.decrypt(handle, data.data(), data.size(), nullptr, 0);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  g.close(handle);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBodySize);
}
BENCHMARK(BM_DecryptGcrypt);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
