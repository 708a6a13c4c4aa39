// Fuzz target: the description format of lximport pack and unpack. The input
// is a description's JSON text; it goes through the functions the two
// commands run (ParseDescription, BuildReturnBody and WriteReturnContainer for
// pack; ReadReturn, DescribeForms and FormatDescription for unpack), in
// process, over an in-memory file.
//
// Besides memory safety this checks the round trip the format promises: for
// every description d that packs, u = unpack(pack(d)) parses and packs, and
// unpack(pack(u)) is u again, with the tables compressed and stored; a
// description that does not parse is refused with a message. The one
// documented exception, a text pool too short for an id, cannot arise here:
// our writer puts only whole texts in a pool.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/data_flags.h"
#include "description_json.h"
#include "memory_file.h"
#include "opened_return.h"
#include "writer/container_writer.h"
#include "writer/return_description.h"

namespace {

// The return file pack writes, empty when the description cannot be written.
// A fixed seed keeps a failing input failing the same way.
std::vector<uint8_t> Pack(const lx::ReturnDescription& description, bool stored) {
  lx::BodyWriteOptions body;
  body.stored = stored;
  const std::vector<uint8_t> bytes = lx::BuildReturnBody(description, body);
  if (bytes.empty()) return {};
  lx::ContainerOptions container;
  container.swapped = description.flags.swapped;
  container.seed = 1;
  return lx::WriteReturnContainer(bytes, container);
}

// What unpack prints for the file; nullopt only when the input could not be
// put in memory. A file of our writer must open and parse whole.
std::optional<std::string> Unpack(const std::vector<uint8_t>& file) {
  const lx::fuzz::MemoryFile memory(file.data(), file.size());
  if (!memory.ok()) return std::nullopt;
  lx::cli::OpenedReturn opened;
  lx::cli::ReadReturn(memory.path(), nullptr, opened);
  if (opened.stage() != lx::cli::OpenedReturn::Stage::kComplete) __builtin_trap();
  return lx::cli::FormatDescription(lx::DescribeForms(opened.forms, opened.flags));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const lx::DataFlags none;
  std::string error;
  const std::optional<lx::ReturnDescription> description = lx::cli::ParseDescription(text, none, error);
  if (!description) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  const std::vector<uint8_t> file = Pack(*description, false);
  if (file.empty()) return 0;
  const std::optional<std::string> unpacked = Unpack(file);
  if (!unpacked) return 0;

  const std::optional<lx::ReturnDescription> again = lx::cli::ParseDescription(*unpacked, none, error);
  if (!again) __builtin_trap();
  // The forms, their codes and the flags are what d said.
  if (again->forms.size() != description->forms.size()) __builtin_trap();
  for (std::size_t i = 0; i < again->forms.size(); ++i) {
    if (again->forms[i].code != description->forms[i].code) __builtin_trap();
  }
  if (again->flags.order != description->flags.order || again->flags.layout != description->flags.layout ||
      again->flags.swapped != description->flags.swapped) {
    __builtin_trap();
  }
  for (const bool stored : {false, true}) {
    const std::vector<uint8_t> repacked = Pack(*again, stored);
    if (repacked.empty()) __builtin_trap();
    const std::optional<std::string> twice = Unpack(repacked);
    if (twice && *twice != *unpacked) __builtin_trap();
  }
  return 0;
}
