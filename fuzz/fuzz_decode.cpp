// Fuzz target: the head check and the record parser over a decrypted body,
// then every selection the form schedule makes, each followed by lookups.
//
// Input: one selector byte, then the body. Bit 0 of the selector is the
// swapped-magic flag (it comes from the container, which is not in the way
// here); bits 1 and 2 are the order and layout flags used when the head check
// fails, so that the parser also meets bodies whose head is damaged.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "base/data_flags.h"
#include "decode/field_index.h"
#include "decode/form_list.h"
#include "decode/record_parser.h"
#include "forms/form_schedule.h"
#include "fuzz_input.h"
#include "returnfile/header_check.h"
#include "returnfile/memory_reader.h"
#include "selection_walk.h"
#include "writer/return_description.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  lx::fuzz::FuzzInput input(data, size);
  const uint8_t selector = input.TakeByte();
  const std::vector<uint8_t> body = input.Rest();
  if (body.size() > UINT32_MAX) return 0;

  lx::MemoryReader reader(body.data(), static_cast<uint32_t>(body.size()));
  lx::DataFlags flags;
  flags.swapped = (selector & 1) != 0;
  bool order = false;
  bool layout = false;
  if (lx::CheckReturnHeader(reader, order, layout) == 1) {
    flags.order = order;
    flags.layout = layout;
  } else {
    flags.order = (selector & 2) != 0;
    flags.layout = (selector & 4) != 0;
  }

  lx::FormList forms;
  lx::LoadReturnData(reader, flags, forms);
  // What inspect and unpack show of a damaged file goes through here too.
  const lx::ReturnDescription described = lx::DescribeForms(forms, flags);
  (void)described;

  lx::FieldIndex index(forms, flags);
  lx::fuzz::WalkScheduleSelections(index, forms, lx::FormSchedule());
  return 0;
}
