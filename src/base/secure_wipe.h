// Wiping secrets (passwords, keyed cipher states, decrypted key blocks) in a
// way the optimiser may not drop: memset is called through a volatile pointer.
#pragma once

#include <cstddef>

namespace lx {

void SecureWipe(void* data, std::size_t size);

// Owns a secret of type T and wipes its bytes when it goes out of scope, on
// every path out of the scope that holds it.
template <typename T>
class Wiped {
 public:
  Wiped() = default;
  Wiped(const Wiped&) = delete;
  Wiped& operator=(const Wiped&) = delete;
  ~Wiped() { SecureWipe(&value_, sizeof value_); }
  T& get() { return value_; }
  const T& get() const { return value_; }

 private:
  T value_{};
};

}  // namespace lx
