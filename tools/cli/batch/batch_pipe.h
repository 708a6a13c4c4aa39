// The messages between `lximport batch` and its workers: a frame of byte
// fields over a pipe. A frame may carry a password, so its buffer is wiped
// when it is done with and never reallocated while it holds one.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "byte_stream.h"

namespace lx::cli {

// A frame read or about to be written. Each field is followed by a zero byte
// in the buffer, so a field can be passed on as a C string.
class PipeFrame {
 public:
  PipeFrame() = default;
  PipeFrame(const PipeFrame&) = delete;
  PipeFrame& operator=(const PipeFrame&) = delete;
  ~PipeFrame() { Wipe(); }

  // Replaces the contents by these fields.
  void Set(std::initializer_list<std::string_view> fields) { Set(std::span(fields.begin(), fields.size())); }
  void Set(std::span<const std::string_view> fields);
  const std::vector<std::string_view>& fields() const { return fields_; }
  // Wipes every byte and empties the frame.
  void Wipe();

  // Whole frames or nothing: false on end of file, a short or oversized frame,
  // a frame whose bytes are not exactly its fields each with its zero byte,
  // or an error; the frame is empty then.
  bool Write(const ByteStream& stream) const;
  bool Read(const ByteStream& stream);

 private:
  // Lists the fields of bytes_; false unless they fill it exactly.
  bool Index();
  std::vector<char> bytes_;  // u32 size, then per field: u32 size, bytes, zero
  std::vector<std::string_view> fields_;
};

}  // namespace lx::cli
