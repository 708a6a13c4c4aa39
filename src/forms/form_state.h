// The converters' own state for one conversion: one instance counter per
// converter of a repeating form, the values a worksheet reader or a converter
// keeps for a later converter, and the home-use assets the asset converters
// set aside for the home-office ones. Each group names the files that use it.
//
// The conversion context owns this state (ConversionContext::formState): it
// is made on the first StateOf of a run and released with the context, so it
// starts zero, clear and empty for every conversion and nothing is static.
#pragma once

#include <cstdint>

#include "convert/context.h"
#include "decode/buffer_list.h"

namespace lx {

// One signed 32-bit counter per converter of a repeating form, raised after
// each successful lxEndForm of its converter.
struct InstanceCounters {
  int32_t FW2Count = 0, FW2GCount = 0, F1099RCount = 0, FHOMEINTCount = 0;  // wages.cpp
  int32_t FSCHCCount = 0;                                                   // business.cpp
  int32_t FASSCCount = 0, FASSECount = 0, FASSFCount = 0, FASS2Count = 0,   // assets.cpp
      FASSRCount = 0;
  int32_t FAUTOCWCount = 0, FAUTOECount = 0, FAUTOFWCount = 0, FAUTORWCount = 0,  // vehicles.cpp
      FAUTO2WCount = 0;
  int32_t FSCHE1WSCount = 0, FSCHFCount = 0, FK1PWCount = 0, FK1SWCount = 0,  // schedules.cpp
      FK1EWCount = 0, F2106Count = 0, F4835Count = 0;
  int32_t F6252Count = 0;  // deductions.cpp
  int32_t F8829Count = 0;  // home_office.cpp
  int32_t F1099ICount = 0, F1099OCount = 0, F1099DCount = 0, F1099GCount = 0,  // statements.cpp
      FSCHBTINCount = 0;
  int32_t FTDFP1Count = 0, F8814Count = 0, FNONCASHCount = 0;  // other_taxes.cpp
  int32_t F8839Count = 0;                                      // credits.cpp
};

// The working record of the seller-financed mortgage converter (statements.cpp).
struct SellerMortgageScratch {
  StoredText name;      // "NAM     "
  StoredText name1;     // "NAM1    "
  StoredText address;   // "ADDR1   "
  StoredText city;      // "CITY1   "
  StoredText tin;       // "TIN1    "
  StoredNumber amount;  // "AMT1    " x 0.01
};

// Values that worksheet readers and converters keep for later converters.
struct KeptValues {
  int32_t IsBoxFlag = 0;          // filing.cpp
  StoredText TaxpayerPinText;     // worksheets.cpp, for filing.cpp
  StoredText SpousePinText;       // worksheets.cpp, for filing.cpp
  StoredValue StoredF4255L13;     // worksheets.cpp, for filing.cpp
  StoredValue StoredEDUEXPT;      // worksheets.cpp, for filing.cpp
  StoredValue StoredEDUEXPS;      // worksheets.cpp, for filing.cpp
  StoredValue StoredF1040QUALDIVS;  // filing.cpp, for deductions.cpp
  StoredValue StoredF1040L39;       // filing.cpp, for deductions.cpp
  StoredNumber StoredREFNET;        // worksheets.cpp, for statements.cpp
  // The two Schedule D worksheets (deductions.cpp).
  StoredValue StoredFWCGTAXL6, StoredFWCGTAXL7, StoredFWCGTAXL3BY;
  StoredValue StoredFWSCHD40L14, StoredFWSCHD40L10, StoredFWSCHD40L19, StoredFWSCHD40L23;
  StoredValue StoredFWSCHD40L15, StoredFWSCHD40L16, StoredFWSCHD40L18;
  SellerMortgageScratch sellerMortgage;  // statements.cpp
};

struct FormState {
  BufferList F8829AssetList;  // assets.cpp fills it, home_office.cpp reads it (home_use_assets.h)
  InstanceCounters counters;
  KeptValues kept;
};

// Makes the context's form state; throws std::bad_alloc, as every allocation
// of a run may, which RunConversion turns into a failed conversion.
[[gnu::cold, gnu::noinline]] void MakeFormState(ConversionContext& ctx);

inline FormState& StateOf(ConversionContext& ctx) {
  if (ctx.formState == nullptr) [[unlikely]] MakeFormState(ctx);
  return *ctx.formState;
}

}  // namespace lx
