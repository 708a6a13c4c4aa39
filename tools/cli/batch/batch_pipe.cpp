#include "batch_pipe.h"

#include <cstdint>
#include <cstring>

#include "base/secure_wipe.h"

namespace lx::cli {
namespace {

// Paths, a password and a message: far below this.
constexpr uint32_t kMaxFrameBytes = 1u << 20;

void PutSize(std::vector<char>& out, size_t at, uint32_t size) { std::memcpy(out.data() + at, &size, 4); }

uint32_t GetSize(const char* at) {
  uint32_t size = 0;
  std::memcpy(&size, at, 4);
  return size;
}

}  // namespace

void PipeFrame::Wipe() {
  SecureWipe(bytes_.data(), bytes_.size());
  bytes_.clear();
  fields_.clear();
}

void PipeFrame::Set(std::span<const std::string_view> fields) {
  Wipe();
  size_t total = 4;
  for (std::string_view field : fields) total += 4 + field.size() + 1;
  bytes_.resize(total);  // empty and wiped before: no copy is left behind
  PutSize(bytes_, 0, static_cast<uint32_t>(total - 4));
  size_t at = 4;
  for (std::string_view field : fields) {
    PutSize(bytes_, at, static_cast<uint32_t>(field.size()));
    if (!field.empty()) std::memcpy(bytes_.data() + at + 4, field.data(), field.size());
    at += 4 + field.size();
    bytes_[at++] = '\0';
  }
  Index();  // fields laid out here fill the buffer exactly
}

bool PipeFrame::Index() {
  fields_.clear();
  size_t at = 4;
  while (bytes_.size() - at >= 4 + 1) {
    const uint32_t size = GetSize(bytes_.data() + at);
    if (size > bytes_.size() - at - 4 - 1 || bytes_[at + 4 + size] != '\0') break;
    fields_.emplace_back(bytes_.data() + at + 4, size);
    at += 4 + size + 1;
  }
  // A frame cut inside a field, or with bytes after its last one, came from
  // no writer of ours: none of it is taken.
  if (at == bytes_.size()) return true;
  fields_.clear();
  return false;
}

bool PipeFrame::Write(const ByteStream& stream) const { return stream.WriteAll(bytes_.data(), bytes_.size()); }

bool PipeFrame::Read(const ByteStream& stream) {
  Wipe();
  char head[4];
  if (!stream.ReadExactly(head, sizeof head)) return false;
  const uint32_t size = GetSize(head);
  if (size > kMaxFrameBytes) return false;
  bytes_.resize(4 + size);
  std::memcpy(bytes_.data(), head, 4);
  if (!stream.ReadExactly(bytes_.data() + 4, size) || !Index()) {
    Wipe();
    return false;
  }
  return true;
}

}  // namespace lx::cli
