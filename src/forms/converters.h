// Every converter and worksheet reader of the form schedule. A converter works
// on the source form instance selected just before it and returns nonzero for
// success; a reader only keeps values in the context for later converters.
#pragma once

#include <cstdint>

#include "convert/context.h"

namespace lx {

// Worksheet readers (worksheets.cpp).
int ReadFEFHDSUM(ConversionContext& ctx);
int ReadSREFTXBP(ConversionContext& ctx);
int ReadF4255(ConversionContext& ctx);  // "L13     " into StoredF4255L13
int ReadFEDDED(ConversionContext& ctx);
int ReadFW24(ConversionContext& ctx);

// Filing information and main return (filing.cpp).
int ConvertFINFOWKS(ConversionContext& ctx);
int ConvertF1040(ConversionContext& ctx);
int ConvertF1040A(ConversionContext& ctx);
int ConvertF1040EZ(ConversionContext& ctx);
int ConvertFINFOWKSDependents(ConversionContext& ctx);

// Wage and payment statements (wages.cpp).
int ConvertFW2(ConversionContext& ctx);
int ConvertFW2G(ConversionContext& ctx);
int ConvertF1099R(ConversionContext& ctx);
int ConvertFHOMEINT(ConversionContext& ctx);

// Business income (business.cpp).
int ConvertFSCHC(ConversionContext& ctx);

// Depreciable assets (assets.cpp); the argument is the parent copy number,
// for ConvertFASS8 the F8829 copy number.
int ConvertFASSC(ConversionContext& ctx, int32_t parentCopyNumber);
int ConvertFASSE(ConversionContext& ctx, int32_t parentCopyNumber);
int ConvertFASSF(ConversionContext& ctx, int32_t parentCopyNumber);
int ConvertFASS2(ConversionContext& ctx, int32_t parentCopyNumber);
int ConvertFASSR(ConversionContext& ctx, int32_t parentCopyNumber);
int ConvertFASS8(ConversionContext& ctx, int32_t f8829CopyNumber);

// Vehicle expenses (vehicles.cpp).
int ConvertFAUTOCW(ConversionContext& ctx, int32_t parentCopyNumber);
int ConvertFAUTOE(ConversionContext& ctx, int32_t parentCopyNumber);
int ConvertFAUTOFW(ConversionContext& ctx, int32_t parentCopyNumber);
int ConvertFAUTORW(ConversionContext& ctx, int32_t parentCopyNumber);
int ConvertFAUTO2W(ConversionContext& ctx, int32_t parentCopyNumber);

// Rental, farm and pass-through schedules (schedules.cpp).
int ConvertFSCHE1WS(ConversionContext& ctx);
int ConvertFSCHF(ConversionContext& ctx);
int ConvertFK1PW(ConversionContext& ctx);
int ConvertFK1SW(ConversionContext& ctx);
int ConvertFK1EW(ConversionContext& ctx);
int ConvertF2106(ConversionContext& ctx);
int ConvertF4835(ConversionContext& ctx);

// Interest, dividend and government payment statements (statements.cpp).
int ConvertF1099I(ConversionContext& ctx);
int ConvertF1099O(ConversionContext& ctx);
int ConvertF1099D(ConversionContext& ctx);
int ConvertF1099G(ConversionContext& ctx);
int ConvertFSCHBTIN(ConversionContext& ctx);

// Home office forms (home_office.cpp).
enum class AssetSearchMode { kText, kNumber };
// The asset entry whose text is to be written (possibly empty), or null.
const ByteBuffer* AssetTextSearch(ConversionContext& ctx, AssetSearchMode mode,
                                  int32_t f8829CopyNumber);
int ConvertF8829(ConversionContext& ctx, int32_t parentCopyNumber, int32_t f8829CopyNumber);
int ConvertFEMPHOME(ConversionContext& ctx);

// Itemized deductions, capital gains and tax computation (deductions.cpp).
int ConvertFSCHA(ConversionContext& ctx);
int ConvertFSCHA13(ConversionContext& ctx, int32_t found);
int ConvertFCO13(ConversionContext& ctx);
int ConvertF6252(ConversionContext& ctx);
int ReadFWSCHD40(ConversionContext& ctx);
int ReadFWCGTAX(ConversionContext& ctx);
int ConvertFSCHD(ConversionContext& ctx);
int ConvertF2210(ConversionContext& ctx);
int ConvertF8801(ConversionContext& ctx);
int ConvertF6251(ConversionContext& ctx);

// Credit forms (credits.cpp).
int ConvertFWCHTXCR(ConversionContext& ctx);
int ConvertF2441(ConversionContext& ctx);
int ConvertF4136(ConversionContext& ctx);
int ConvertF8885T(ConversionContext& ctx);
int ConvertF8885S(ConversionContext& ctx);
int ConvertF8396(ConversionContext& ctx);
int ConvertF8839(ConversionContext& ctx);
int ConvertF8812(ConversionContext& ctx);

// Additional taxes and other forms (other_taxes.cpp).
int ConvertF25553T(ConversionContext& ctx);
int ConvertF25553S(ConversionContext& ctx);
int ConvertFTDFP1(ConversionContext& ctx);
int ConvertF8814(ConversionContext& ctx);
int ConvertF5329T(ConversionContext& ctx);
int ConvertF5329S(ConversionContext& ctx);
int ConvertFSCHHT(ConversionContext& ctx);
int ConvertFSCHHS(ConversionContext& ctx);
int ConvertFSSINCW(ConversionContext& ctx);
int ConvertFNONCASH(ConversionContext& ctx);

}  // namespace lx
