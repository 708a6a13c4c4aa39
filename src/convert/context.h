// The state of one conversion: everything built from the body, the field
// index, the instance counters and the values kept for later converters.
// Built empty by RunConversion and released whole when the schedule returns.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/data_flags.h"
#include "base/trace.h"
#include "convert/provenance.h"
#include "decode/buffer_list.h"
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

// The working record of the seller-financed mortgage converter.
struct SellerMortgageScratch {
  StoredText name;      // "NAM     "
  StoredText name1;     // "NAM1    "
  StoredText address;   // "ADDR1   "
  StoredText city;      // "CITY1   "
  StoredText tin;       // "TIN1    "
  StoredNumber amount;  // "AMT1    " x 0.01
};

// One signed 32-bit counter per converter of a repeating form, raised after
// each successful lxEndForm of its converter.
struct InstanceCounters {
  int32_t FW2Count = 0, FW2GCount = 0, F1099RCount = 0, FHOMEINTCount = 0, FSCHCCount = 0;
  int32_t FASSCCount = 0, FASSECount = 0, FASSFCount = 0, FASS2Count = 0, FASSRCount = 0;
  int32_t FAUTOCWCount = 0, FAUTOECount = 0, FAUTOFWCount = 0, FAUTORWCount = 0, FAUTO2WCount = 0;
  int32_t FSCHE1WSCount = 0, FSCHFCount = 0, FK1PWCount = 0, FK1SWCount = 0, FK1EWCount = 0;
  int32_t F2106Count = 0, F4835Count = 0, F6252Count = 0, F8829Count = 0;
  int32_t F1099ICount = 0, F1099OCount = 0, F1099DCount = 0, F1099GCount = 0, FSCHBTINCount = 0;
  int32_t FTDFP1Count = 0, F8814Count = 0, F8839Count = 0, FNONCASHCount = 0;
};

// Values that worksheet readers and converters keep for later converters.
struct KeptValues {
  int32_t IsBoxFlag = 0;
  StoredText TaxpayerPinText;
  StoredText SpousePinText;
  StoredValue StoredF4255L13;
  StoredValue StoredEDUEXPT;
  StoredValue StoredEDUEXPS;
  StoredValue StoredF1040QUALDIVS;
  StoredValue StoredF1040L39;
  StoredNumber StoredREFNET;
  StoredValue StoredFWCGTAXL6, StoredFWCGTAXL7, StoredFWCGTAXL3BY;
  StoredValue StoredFWSCHD40L14, StoredFWSCHD40L10, StoredFWSCHD40L19, StoredFWSCHD40L23;
  StoredValue StoredFWSCHD40L15, StoredFWSCHD40L16, StoredFWSCHD40L18;
  SellerMortgageScratch sellerMortgage;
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
  BufferList F8829AssetList;
  InstanceCounters counters;
  KeptValues kept;
};

}  // namespace lx
