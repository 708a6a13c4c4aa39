// Fuzz target: the container and the cipher. The input is a whole return file,
// protected or not; it is opened from an in-memory file with the empty
// password and with the seed files' password, as the entry point opens it, and
// a body that opens is put through the head check.
//
// Besides memory safety this checks the opening's own promises: an unprotected
// container that can be read opens with any password; a protected one that
// does not open has the wrong-password flag set; a success never has it set.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "corpus_facts.h"
#include "memory_file.h"
#include "returnfile/container_info.h"
#include "returnfile/header_check.h"
#include "returnfile/memory_reader.h"
#include "returnfile/return_file.h"

namespace {

void OpenWith(const char* path, std::string_view password, const lx::ContainerInfo& info,
              bool containerReadable) {
  lx::ReturnFile file;
  bool wrongPassword = true;
  bool swapped = false;
  const int opened = lx::OpenReturnFile(file, path, password, &wrongPassword, &swapped);
  if (opened == 1 && wrongPassword) __builtin_trap();
  if (containerReadable) {
    if (swapped != info.swapped) __builtin_trap();
    if (!info.isProtected && opened != 1) __builtin_trap();
    if (info.isProtected && opened != 1 && !wrongPassword) __builtin_trap();
  } else if (opened == 1) {
    __builtin_trap();
  }
  if (opened == 1) {
    lx::MemoryReader reader(file.body.get(), file.size);
    bool order = false;
    bool layout = false;
    lx::HeaderCheckReport report;
    (void)lx::CheckReturnHeader(reader, order, layout, lx::SilentTrace(), &report);
  }
  lx::CloseReturnFile(file);
  lx::ReleaseReturnFile(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const lx::fuzz::MemoryFile input(data, size);
  if (!input.ok()) return 0;
  lx::ContainerInfo info;
  const bool readable = lx::ReadContainerInfo(input.path(), info) == 1;
  OpenWith(input.path(), "", info, readable);
  OpenWith(input.path(), lx::fuzz::kSeedPassword, info, readable);
  return 0;
}
