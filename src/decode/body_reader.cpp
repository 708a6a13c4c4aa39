#include "decode/body_reader.h"

namespace lx {

bool BodyReader::ReadBlobHead(uint8_t& tag, uint32_t& n) {
  n = 0;
  if (!ReadByte(tag)) return false;
  if (tag != kBlobCompressed && tag != kBlobStored) return true;
  uint16_t a = 0;
  uint16_t b = 0;
  if (!ReadWord(a) || !ReadWord(b)) return false;
  if (tag == kBlobCompressed) {
    uint16_t unused = 0;
    if (!ReadWord(unused)) return false;
  }
  // Which of the two length fields counts depends on how the file was written.
  const bool useA = flags_.layout || (flags_.order != flags_.swapped);
  n = FixWord(useA ? a : b);
  return true;
}

}  // namespace lx
