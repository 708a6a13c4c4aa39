// The rows every converter writes through, under the code of the form each
// reads: the fixed mappings' tables and the single rows the converters write
// by hand. A tool reads them to tell the unit a value is stored in (the
// divisor of the line it would be written to) where the conversion did not
// write it; the conversion itself never looks here.
#pragma once

#include <span>
#include <string_view>

#include "convert/mapping.h"

namespace lx {

struct CodeRows {
  std::string_view code;  // a code of the schedule; a prefix row's code stands for its codes
  std::span<const Row> rows;
};

// Every file of converters gives its own list; ConverterRows joins them.
std::span<const CodeRows> AssetRows();
std::span<const CodeRows> BusinessRows();
std::span<const CodeRows> CreditRows();
std::span<const CodeRows> DeductionRows();
std::span<const CodeRows> FilingRows();
std::span<const CodeRows> HomeOfficeRows();
std::span<const CodeRows> OtherTaxRows();
std::span<const CodeRows> ScheduleRows();
std::span<const CodeRows> StatementRows();
std::span<const CodeRows> VehicleRows();
std::span<const CodeRows> WageRows();

std::span<const CodeRows> ConverterRows();

}  // namespace lx
