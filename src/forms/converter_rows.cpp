/*
 * Gathers the converters' separate row lists into one list on the first call and keeps it for
 * later calls.
 */
#include "forms/converter_rows.h"

#include <vector>

namespace lx {

std::span<const CodeRows> ConverterRows() {
  // Static because the returned span points into this vector; a local one would leave it dangling.
  static const std::vector<CodeRows> rows = [] {
    std::vector<CodeRows> all;
    for (const std::span<const CodeRows> file :
         {AssetRows(), BusinessRows(), CreditRows(), DeductionRows(), FilingRows(), HomeOfficeRows(),
          OtherTaxRows(), ScheduleRows(), StatementRows(), VehicleRows(), WageRows()}) {
      all.insert(all.end(), file.begin(), file.end());
    }
    return all;
  }();
  return rows;
}

}  // namespace lx
