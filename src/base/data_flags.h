// The three flags that choose byte orders and field positions in the return
// data. SwappedMagicFlag comes from the container's magic, OrderFlag and
// LayoutFlag from the head of the decrypted body.
#pragma once

namespace lx {

struct DataFlags {
  // 16-bit framing numbers little-endian, 32-bit ones and table numbers big-endian.
  bool order = false;
  // The head's layout byte is 4: blob lengths, flag bytes and text ids move.
  bool layout = false;
  // The magic was stored as "DADA": the cipher works on byte-reversed words.
  bool swapped = false;
};

}  // namespace lx
