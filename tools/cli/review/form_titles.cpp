/*
 * Gives a source form code its title from a table fixed at compile time. A static_assert runs
 * EveryCodeOnce over the table, so a repeated code or an empty field stops the build, and
 * FindFormTitle can take the first exact match as the only one. FormTitles hands out the same
 * rows, and nothing here changes them after the build.
 */
#include "form_titles.h"

#include <array>

namespace lx::cli {
namespace {

// Each row spells out FormTitle so that std::array can deduce its element type and length; a new
// row needs no count changed. Order matters little, as an exact match wins wherever it stands.
// Titles may repeat, as "Main return" does for F1040, F1040A and F1040EZ, so a title does not lead
// back to one code.
constexpr std::array kTitles = {
    FormTitle{"FEFHDSUM", "Electronic filing summary"},
    FormTitle{"SREFTXBP", "State and local income tax refund worksheet"},
    FormTitle{"F4255", "Recapture of investment credit worksheet"},
    FormTitle{"FEDDED", "Educator expense worksheet"},
    FormTitle{"FW24", "Retirement contribution worksheet"},
    FormTitle{"FINFOWKS", "Filer information worksheet"},
    FormTitle{"F1040", "Main return"},
    FormTitle{"F1040A", "Main return"},
    FormTitle{"F1040EZ", "Main return"},
    FormTitle{"FW2", "Wage and tax statement"},
    FormTitle{"FW2G", "Statement of gambling winnings"},
    FormTitle{"F1099R", "Distributions from pensions and retirement plans"},
    FormTitle{"FHOMEINT", "Home mortgage interest"},
    FormTitle{"FSCHC", "Business profit or loss schedule"},
    FormTitle{"FASSC", "Depreciable asset of a business schedule"},
    FormTitle{"FASSE", "Depreciable asset of a rental and royalty property", true},
    FormTitle{"FASSF", "Depreciable asset of a farm schedule"},
    FormTitle{"FASS2", "Depreciable asset of employee business expenses"},
    FormTitle{"FASSR", "Depreciable asset of a farm rental"},
    FormTitle{"FASS8", "Depreciable asset of a business home office"},
    FormTitle{"FAUTOCW", "Vehicle of a business schedule"},
    FormTitle{"FAUTOE", "Vehicle of a rental and royalty property", true},
    FormTitle{"FAUTOFW", "Vehicle of a farm schedule"},
    FormTitle{"FAUTORW", "Vehicle of a farm rental"},
    FormTitle{"FAUTO2W", "Vehicles of employee business expenses"},
    FormTitle{"FSCHCEZS", "Short business schedule, spouse"},
    FormTitle{"FSCHCEZT", "Short business schedule, taxpayer"},
    FormTitle{"FSCHE1WS", "Rental and royalty property worksheet"},
    FormTitle{"FSCHF", "Farm schedule"},
    FormTitle{"FK1PW", "Partnership K-1 worksheet"},
    FormTitle{"FK1SW", "S corporation K-1 worksheet"},
    FormTitle{"FK1EW", "Estate and trust K-1 worksheet"},
    FormTitle{"F2106", "Employee business expenses"},
    FormTitle{"F2120", "Form 2120"},
    FormTitle{"FWCHTXCR", "Child credit worksheet"},
    FormTitle{"F2441", "Child and dependent care"},
    FormTitle{"F4136", "Fuel tax"},
    FormTitle{"F4835", "Farm rental"},
    FormTitle{"F6252", "Installment sale"},
    FormTitle{"F8606T", "Form 8606, taxpayer"},
    FormTitle{"F8606S", "Form 8606, spouse"},
    FormTitle{"F8885T", "Health coverage credit, taxpayer"},
    FormTitle{"F8885S", "Health coverage credit, spouse"},
    FormTitle{"FWROTHCO", "Retirement account conversion worksheet"},
    FormTitle{"F8829", "Business home office"},
    FormTitle{"FEMPHOME", "Employee home office"},
    FormTitle{"F8853", "Form 8853"},
    FormTitle{"F8863", "Form 8863"},
    FormTitle{"FCO13", "Itemized deduction carryover worksheet"},
    FormTitle{"F25553T", "Foreign earned income, taxpayer"},
    FormTitle{"F25553S", "Foreign earned income, spouse"},
    FormTitle{"F1099I", "Interest statement"},
    FormTitle{"F1099O", "Issue discount statement"},
    FormTitle{"F1099D", "Dividend statement"},
    FormTitle{"FSCHBTIN", "Seller-financed mortgage interest"},
    FormTitle{"FTDFP1", "Treasury form TD F, part 1"},
    FormTitle{"F8396", "Mortgage interest credit"},
    FormTitle{"F8814", "Parents' election for a child's income"},
    FormTitle{"FTAXHIST", "Tax history worksheet"},
    FormTitle{"FSCHA13", "Itemized deduction carryover"},
    FormTitle{"F5329T", "Additional taxes, taxpayer"},
    FormTitle{"F5329S", "Additional taxes, spouse"},
    FormTitle{"F6198C", "Form 6198, business schedule"},
    FormTitle{"F6198E", "Form 6198, rental and royalty property"},
    FormTitle{"F6198F", "Form 6198, farm schedule"},
    FormTitle{"F6198P", "Form 6198, partnership"},
    FormTitle{"F6198S", "Form 6198, S corporation"},
    FormTitle{"F6198R", "Form 6198, farm rental"},
    FormTitle{"F8839", "Adoption"},
    FormTitle{"F8801", "Tax computation form"},
    FormTitle{"FSCHA", "Itemized deductions"},
    FormTitle{"F1099G", "Government payment statement"},
    FormTitle{"FWSCHD40", "Capital gains tax worksheet"},
    FormTitle{"FWCGTAX", "Capital gains tax worksheet"},
    FormTitle{"FSCHD", "Capital gains"},
    FormTitle{"FSCHHT", "Household employment tax, taxpayer"},
    FormTitle{"FSCHHS", "Household employment tax, spouse"},
    FormTitle{"F2210", "Tax computation form"},
    FormTitle{"F45622", "Form 4562, employee business expenses"},
    FormTitle{"F4562R", "Form 4562, farm rental"},
    FormTitle{"F4562F", "Form 4562, farm schedule"},
    FormTitle{"F4562E", "Form 4562, rental and royalty property"},
    FormTitle{"F4562C", "Form 4562, business schedule"},
    FormTitle{"FSSINCW", "Social security benefits worksheet"},
    FormTitle{"F8812", "Additional child credit"},
    FormTitle{"F6251", "Tax computation form"},
    FormTitle{"FNONCASH", "Noncash contributions"},
};

// Compares each pair of rows once, j starting after i, and runs only in the compiler. Codes are
// compared whole, so FASSE and FASSF are distinct. It does not look at prefix: a prefix row may
// cover another row's code, and the exact row then wins in the lookup. An empty code is refused
// also because, as a prefix, it would match every code.
constexpr bool EveryCodeOnce() {
  for (size_t i = 0; i < kTitles.size(); ++i) {
    if (kTitles[i].code.empty() || kTitles[i].title.empty()) return false;
    for (size_t j = i + 1; j < kTitles.size(); ++j)
      if (kTitles[i].code == kTitles[j].code) return false;
  }
  return true;
}
static_assert(EveryCodeOnce(), "each form code has one row, with a title");

}  // namespace

// Tries the whole table for an exact match before settling for a prefix row. A code that is FASSE
// with more letters after it has no row of its own and gets the FASSE row, while F1040X gets null,
// because F1040 is not a prefix row. An empty code also gives null. The pointer is into the static
// table, so it stays valid and must not be freed.
const FormTitle* FindFormTitle(std::string_view code) {
  const FormTitle* byPrefix = nullptr;
  for (const FormTitle& row : kTitles) {
    if (row.code == code) return &row;
    // Only remembered, not returned, since a later row may match exactly. With two matching prefix
    // rows the later one in the table would win, not the longer; FASSE and FAUTOE, the two there
    // are, can never both match. A new prefix row that begins with another one must stand after
    // it.
    if (row.prefix && code.starts_with(row.code)) byPrefix = &row;
  }
  return byPrefix;
}

// The span views the table itself and copies nothing, so it can be kept for as long as the program
// runs.
std::span<const FormTitle> FormTitles() { return kTitles; }

}  // namespace lx::cli
