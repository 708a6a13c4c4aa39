// A conversion context over a test return whose data is already loaded into
// the form store, with the recording host and a recording trace: for testing
// readers, writers and single converters without the whole schedule. Select
// the form to work on through ctx().index, as the schedule would.
#pragma once

#include <cstdint>
#include <vector>

#include "convert/context.h"
#include "returnfile/memory_reader.h"
#include "support/recording_host.h"
#include "support/recording_trace.h"
#include "support/return_builder.h"

namespace lx::test {

class LoadedReturn {
 public:
  // Builds the body and loads it; loaded() tells whether LoadReturnData succeeded.
  explicit LoadedReturn(const ReturnBuilder& built);

  ConversionContext& ctx() { return ctx_; }
  RecordingHost& host() { return host_; }
  RecordingTrace& trace() { return trace_; }
  bool loaded() const { return loaded_; }
  std::vector<std::string> calls() const { return host_.Lines(); }

 private:
  std::vector<uint8_t> body_;
  MemoryReader reader_;
  RecordingHost host_;
  RecordingTrace trace_;
  ConversionContext ctx_;  // after everything it refers to
  bool loaded_ = false;
};

}  // namespace lx::test
