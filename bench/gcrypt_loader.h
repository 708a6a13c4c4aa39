// libgcrypt's Blowfish, loaded at run time. Its development package cannot be
// installed for i386 beside the amd64 one (their headers collide), so both
// benchmark builds declare the few calls they make here and find them in the
// runtime library of their own architecture, which installs side by side.
// The declarations follow libgcrypt's stable ABI; where its header can be
// used (the x86-64 build) the numbers are checked against it.
#pragma once

#include <dlfcn.h>

#include <cstddef>

#if defined(__x86_64__)
#include <gcrypt.h>
#endif

namespace lx::bench {

class Gcrypt {
 public:
  using Handle = struct Cipher*;
  using Error = unsigned int;

  static constexpr int kBlowfish = 4;
  static constexpr int kModeCbc = 3;
  static constexpr int kDisableSecureMemory = 37;
  static constexpr int kInitializationFinished = 38;

  // Loads and initialises the library; loaded() tells whether that worked.
  Gcrypt() {
    library_ = dlopen("libgcrypt.so.20", RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) return;
    const bool found = Find(checkVersion, "gcry_check_version") && Find(control, "gcry_control") &&
                       Find(open, "gcry_cipher_open") && Find(setKey, "gcry_cipher_setkey") &&
                       Find(setIv, "gcry_cipher_setiv") && Find(decrypt, "gcry_cipher_decrypt") &&
                       Find(close, "gcry_cipher_close");
    // The library must be initialised before its first use.
    if (!found || checkVersion(nullptr) == nullptr) {
      dlclose(library_);
      library_ = nullptr;
      return;
    }
    control(kDisableSecureMemory, 0);
    control(kInitializationFinished, 0);
  }
  Gcrypt(const Gcrypt&) = delete;
  Gcrypt& operator=(const Gcrypt&) = delete;
  ~Gcrypt() {
    if (library_ != nullptr) dlclose(library_);
  }

  bool loaded() const { return library_ != nullptr; }

  const char* (*checkVersion)(const char*) = nullptr;
  Error (*control)(int, ...) = nullptr;
  Error (*open)(Handle*, int, int, unsigned int) = nullptr;
  Error (*setKey)(Handle, const void*, std::size_t) = nullptr;
  Error (*setIv)(Handle, const void*, std::size_t) = nullptr;
  Error (*decrypt)(Handle, void*, std::size_t, const void*, std::size_t) = nullptr;
  void (*close)(Handle) = nullptr;

 private:
  template <typename Function>
  bool Find(Function& function, const char* name) {
    function = reinterpret_cast<Function>(dlsym(library_, name));
    return function != nullptr;
  }

  void* library_ = nullptr;
};

#if defined(__x86_64__)
static_assert(Gcrypt::kBlowfish == GCRY_CIPHER_BLOWFISH && Gcrypt::kModeCbc == GCRY_CIPHER_MODE_CBC);
static_assert(Gcrypt::kDisableSecureMemory == GCRYCTL_DISABLE_SECMEM &&
              Gcrypt::kInitializationFinished == GCRYCTL_INITIALIZATION_FINISHED);
static_assert(sizeof(Gcrypt::Error) == sizeof(gcry_error_t));
#endif

}  // namespace lx::bench
