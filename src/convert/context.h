// The state of one conversion: everything built from the body, the field
// index, and the converters' own state (their counters and kept values).
// Built empty by RunConversion and released whole when the schedule returns.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/data_flags.h"
#include "base/trace.h"
#include "convert/provenance.h"
#include "decode/field_index.h"
#include "decode/form_list.h"
#include "returnfile/memory_reader.h"
#include "target/target_api.h"

namespace lx {

// A found flag and a signed 32-bit value kept by one step for a later one.
struct StoredValue {
  bool found = false;
  int32_t value = 0;
};

// A kept text; at most kMaxKeptText characters are ever stored.
struct StoredText {
  static constexpr size_t kMaxKeptText = 1000;  // the source program's 1024-byte buffers
  bool present = false;
  std::string text;
};

struct StoredNumber {
  bool present = false;
  double value = 0.0;
};

// What the converters keep for one conversion: their instance counters, the
// values one converter keeps for a later one and the home-use assets. It is
// declared in forms/form_state.h, beside the converters that use it, so that
// this layer knows no form; the context owns it (StateOf makes it there on
// first use) and releases it with everything else.
struct FormState;
struct FormStateRelease {
  void (*release)(FormState*) = nullptr;
  void operator()(FormState* state) const { release(state); }
};

struct ConversionContext {
  ConversionContext(MemoryReader& bodyReader, DataFlags dataFlags, FormFunctions functions,
                    TraceHook& traceHook, ProvenanceObserver* observer = nullptr)
      : api(functions), trace(traceHook), scheduleObserver(observer),
        provenance(observer != nullptr && observer->FollowsValues() ? observer : nullptr),
        reader(bodyReader), flags(dataFlags), index(forms, dataFlags) {
    index.SetObserver(provenance);
  }
  ConversionContext(const ConversionContext&) = delete;
  ConversionContext& operator=(const ConversionContext&) = delete;

  FormFunctions api;
  TraceHook& trace;
  ProvenanceObserver* scheduleObserver;  // told of the store and the rows; null unless a tool asks
  ProvenanceObserver* provenance;        // the same, told where values went, if it follows them
  MemoryReader& reader;
  DataFlags flags;
  FormList forms;     // declared before the index, which reads it
  FieldIndex index;
  std::unique_ptr<FormState, FormStateRelease> formState;
};

}  // namespace lx
