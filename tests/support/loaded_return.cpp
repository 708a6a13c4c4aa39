/*
 * Members build in declaration order, so the body exists before its reader and context.
 */
#include "support/loaded_return.h"

#include "decode/record_parser.h"

namespace lx::test {

LoadedReturn::LoadedReturn(const ReturnBuilder& built)
    : body_(built.Body()),
      reader_(body_.data(), static_cast<uint32_t>(body_.size())),
      ctx_(reader_, built.flags(), host_.functions(), trace_) {
  // A failed load throws nothing; it only leaves loaded_ false.
  loaded_ = LoadReturnData(ctx_.reader, ctx_.flags, ctx_.forms) != 0;
}

}  // namespace lx::test
