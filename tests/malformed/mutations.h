// Damage done on purpose to a mapped body: each mutation names what it did,
// so a failure message says which file of the corpus broke and how.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "body_map.h"

namespace lx::malformed {

struct Mutant {
  std::vector<uint8_t> body;
  std::string label;  // e.g. "offset@1234 -> enclosing 12; count@88 = 0xFFFF"
};

class Mutator {
 public:
  Mutator(const std::vector<uint8_t>& body, const BodyMap& map, uint64_t seed)
      : base_(body), map_(map), random_(seed) {}

  // One to three mutations of the kinds below, drawn at random.
  Mutant Next();

  // The body cut at every record boundary.
  std::vector<Mutant> Truncations() const;

 private:
  void FlipBits(Mutant& m);
  void OffsetIntoEnclosing(Mutant& m);
  void OffsetOutOfRange(Mutant& m);
  void OffsetAtItself(Mutant& m);
  void SetNumber(Mutant& m);
  void DamageStream(Mutant& m);

  void WriteOffset(Mutant& m, const OffsetField& field, uint32_t value) const;
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random_)];
  }
  uint32_t Below(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(random_); }

  const std::vector<uint8_t>& base_;
  const BodyMap& map_;
  std::mt19937_64 random_;
};

}  // namespace lx::malformed
