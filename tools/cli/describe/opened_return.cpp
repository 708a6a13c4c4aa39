/*
 * Takes a return file through four steps, each needing the one before: container facts, opening
 * with the password, head check, record parse. ReadReturn stops early when one of the first three
 * fails and leaves the outcome in the flags of out, which stage() and HeadFailure() later turn
 * into an answer.
 */
#include "opened_return.h"

#include <cstdio>

#include "decode/record_parser.h"
#include "returnfile/memory_reader.h"
#include "paths.h"

namespace lx::cli {

// The tests follow the order of reading: flags past a failed step keep their initial false, so the
// first false one names the step that stopped it.
OpenedReturn::Stage OpenedReturn::stage() const {
  if (!containerRead) return Stage::kContainer;
  if (!opened) return Stage::kOpening;
  if (!headChecked) return Stage::kHead;
  if (!parsed) return Stage::kRecords;
  return Stage::kComplete;
}

std::string OpenedReturn::HeadFailure() const {
  std::string text = "at body offset " + std::to_string(head.offset);
  // An offset at or past the body's end has no byte to show, so only the number is given.
  if (head.offset < file.size && file.body) {
    char byte[16];
    std::snprintf(byte, sizeof byte, " (byte 0x%02X)", file.body[head.offset]);
    text += byte;
  }
  return text + ": " + (head.reason != nullptr ? head.reason : "unknown reason");
}

void ReadReturn(const std::string& path, const char* password, OpenedReturn& out) {
  const NativePath native = ToNativePath(path);
  out.containerRead = ReadContainerInfo(native.c_str(), out.container) == 1;
  if (!out.containerRead) return;
  bool swapped = false;
  out.opened = OpenReturnFile(out.file, native.c_str(), password != nullptr ? password : "",
                              &out.wrongPassword, &swapped) == 1;
  out.flags.swapped = swapped;
  if (!out.opened) {
    ReleaseReturnFile(out.file);
    return;
  }
  MemoryReader head(out.file.body.get(), out.file.size);
  out.headChecked = CheckReturnHeader(head, out.flags.order, out.flags.layout, SilentTrace(),
                                      &out.head) == 1;
  if (!out.headChecked) return;
  // A second reader over the same body, so the parse does not depend on how far the head check
  // read.
  MemoryReader records(out.file.body.get(), out.file.size);
  PassedTables passed;
  out.parsed = LoadReturnData(records, out.flags, out.forms, &passed) == 1;
  // The record tree's cut goes in ahead of the table losses, which are collected even after a
  // failed parse from the forms read so far.
  if (!out.parsed) out.losses.push_back(UnreadablePast(out.forms));
  const std::vector<ReturnLoss> tables = TableLossesOf(out.forms, passed.passed());
  out.losses.insert(out.losses.end(), tables.begin(), tables.end());
}

}  // namespace lx::cli
