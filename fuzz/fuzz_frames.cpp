// Fuzz target: the frames between lximport batch and its workers
// (batch_pipe.h) and the messages they carry (worker_protocol.h), read from
// and written to in-memory files.
//
// The input is used twice. As a byte stream, it is read frame by frame until
// a read fails: every frame accepted must be whole, that is, its fields
// written again are exactly the bytes it was read from, each field followed
// by its zero byte, and a refused read leaves the frame empty. A frame that
// decodes as a request encodes again to the same fields; one that decodes as
// a reply encodes again to a reply that decodes the same. Split into
// fields (the first byte names the separator), it is written as a frame and
// read back: the same fields, then the end of the stream.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "batch_pipe.h"
#include "memory_file.h"
#include "worker_protocol.h"

namespace {

using lx::cli::PipeFrame;
using lx::cli::WorkerReply;
using lx::cli::WorkerRequest;

// The bytes Write puts out for the frame; false when the scratch file fails.
bool Encoded(const PipeFrame& frame, std::vector<uint8_t>& out) {
  const lx::fuzz::MemoryFile scratch(nullptr, 0);
  if (!scratch.ok() || !frame.Write(lx::cli::ByteStream::Borrowed(scratch.fd()))) return false;
  const off_t size = lseek(scratch.fd(), 0, SEEK_CUR);
  if (size < 0 || lseek(scratch.fd(), 0, SEEK_SET) != 0) return false;
  out.resize(static_cast<std::size_t>(size));
  return pread(scratch.fd(), out.data(), out.size(), 0) == static_cast<ssize_t>(out.size());
}

void CheckTerminated(const PipeFrame& frame) {
  for (const std::string_view field : frame.fields()) {
    if (field.data()[field.size()] != '\0') __builtin_trap();
  }
}

bool SameTotals(const WorkerReply& a, const WorkerReply& b) {
  if (a.totals.has_value() != b.totals.has_value()) return false;
  if (!a.totals) return true;
  const lx::cli::ValueTotals& x = *a.totals;
  const lx::cli::ValueTotals& y = *b.totals;
  return x.values == y.values && x.written == y.written && x.consulted == y.consulted &&
         x.selection == y.selection && x.notRead == y.notRead && x.nothingToEnter == y.nothingToEnter;
}

void CheckMessages(const PipeFrame& frame) {
  WorkerRequest request;
  if (lx::cli::DecodeRequest(frame, request)) {
    PipeFrame again;
    lx::cli::EncodeRequest(request, again);
    if (again.fields() != frame.fields()) __builtin_trap();
  }
  WorkerReply reply;
  if (lx::cli::DecodeReply(frame, reply)) {
    PipeFrame again;
    lx::cli::EncodeReply(reply, again);
    WorkerReply back;
    if (!lx::cli::DecodeReply(again, back)) __builtin_trap();
    if (back.code != reply.code || back.status != reply.status || back.message != reply.message ||
        back.passwordGiven != reply.passwordGiven || !SameTotals(back, reply)) {
      __builtin_trap();
    }
  }
}

void ReadStream(const uint8_t* data, std::size_t size) {
  const lx::fuzz::MemoryFile stream(data, size);
  if (!stream.ok()) return;
  PipeFrame frame;
  off_t start = 0;
  while (frame.Read(lx::cli::ByteStream::Borrowed(stream.fd()))) {
    const off_t end = lseek(stream.fd(), 0, SEEK_CUR);
    if (end <= start) __builtin_trap();
    CheckTerminated(frame);
    CheckMessages(frame);
    PipeFrame again;
    again.Set(frame.fields());
    std::vector<uint8_t> bytes;
    if (!Encoded(again, bytes)) return;
    if (!std::equal(bytes.begin(), bytes.end(), data + start, data + end)) __builtin_trap();
    start = end;
  }
  if (!frame.fields().empty()) __builtin_trap();
}

void RoundTrip(const uint8_t* data, std::size_t size) {
  if (size == 0) return;
  const char separator = static_cast<char>(data[0]);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::vector<std::string_view> fields;
  std::size_t from = 0;
  for (;;) {
    const std::size_t at = rest.find(separator, from);
    if (at == std::string_view::npos) break;
    fields.push_back(rest.substr(from, at - from));
    from = at + 1;
  }
  fields.push_back(rest.substr(from));

  PipeFrame frame;
  frame.Set(fields);
  if (frame.fields() != fields) __builtin_trap();
  CheckTerminated(frame);
  std::vector<uint8_t> bytes;
  if (!Encoded(frame, bytes)) return;
  // The frame twice: both read back, then the end of the stream.
  std::vector<uint8_t> twice = bytes;
  twice.insert(twice.end(), bytes.begin(), bytes.end());
  const lx::fuzz::MemoryFile stream(twice.data(), twice.size());
  if (!stream.ok()) return;
  for (int i = 0; i < 2; ++i) {
    PipeFrame read;
    if (!read.Read(lx::cli::ByteStream::Borrowed(stream.fd()))) __builtin_trap();
    if (read.fields() != fields) __builtin_trap();
    CheckTerminated(read);
  }
  PipeFrame end;
  if (end.Read(lx::cli::ByteStream::Borrowed(stream.fd()))) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  ReadStream(data, size);
  RoundTrip(data, size);
  return 0;
}
