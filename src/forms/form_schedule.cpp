// The form schedule: which source forms are visited, in which order, how they
// are selected and which converter or reader takes them. Row 1 loads the
// return data; rows 2 to 62 are the first part, row 63 the junction, rows 64
// to 90 the second part. Each line below is one row, numbered at its end.
#include "forms/form_schedule.h"

#include <array>

#include "forms/converters.h"

namespace lx {
namespace {

using namespace steps;

constexpr std::array kSchedule = {
    Load(),                                                                          // 1
    Once("FEFHDSUM", ReadFEFHDSUM, "Dumping form:FEFHDSUM (Electronic filling)"),    // 2
    First("SREFTXBP", ReadSREFTXBP,
          "Dumping form: SREFTXBP (StateAndLocalIncomeTaxReunds)"),                  // 3
    First("F4255", ReadF4255, "Dumping form: F4255 (Recapture of Investment Credit Wks)"),  // 4
    First("FEDDED", ReadFEDDED, "Dumping form: FEDDED (Educator Expenses Wks)"),     // 5
    First("FW24", ReadFW24, "Dumping form: FW24 (IRA Contribution Wks)"),            // 6
    Once("FINFOWKS", ConvertFINFOWKS),                                               // 7
    Once("F1040", ConvertF1040),                                                     // 8
    Once("F1040A", ConvertF1040A),                                                   // 9
    Once("F1040EZ", ConvertF1040EZ),                                                 // 10
    Once("FINFOWKS", ConvertFINFOWKSDependents),                                     // 11
    Each("FW2", ConvertFW2),                                                         // 12
    Each("FW2G", ConvertFW2G),                                                       // 13
    Each("F1099R", ConvertF1099R),                                                   // 14
    Each("FHOMEINT", ConvertFHOMEINT),                                               // 15
    Each("FSCHC", ConvertFSCHC),                                                     // 16
    EachWithParent("FASSC", ConvertFASSC),                                           // 17
    EachPrefixWithParent("FASSE", ConvertFASSE),                                     // 18
    EachWithParent("FASSF", ConvertFASSF),                                           // 19
    EachWithParent("FASS2", ConvertFASS2),                                           // 20
    EachWithParent("FASSR", ConvertFASSR),                                           // 21
    EachWithF8829("FASS8", ConvertFASS8),                                            // 22
    EachWithParent("FAUTOCW", ConvertFAUTOCW),                                       // 23
    EachPrefixWithParent("FAUTOE", ConvertFAUTOE),                                   // 24
    EachWithParent("FAUTOFW", ConvertFAUTOFW),                                       // 25
    EachWithParent("FAUTORW", ConvertFAUTORW),                                       // 26
    EachWithParent("FAUTO2W", ConvertFAUTO2W),                                       // 27
    SelectOnce("FSCHCEZS", {}, ShortScheduleRole::kSpouseProbe),                     // 28
    SelectOnce("FSCHCEZT", "Dumping form:C-EZ TAXPAYER", ShortScheduleRole::kTaxpayer),  // 29
    SelectOnce("FSCHCEZS"),                                                          // 30
    Each("FSCHE1WS", ConvertFSCHE1WS),                                               // 31
    Each("FSCHF", ConvertFSCHF),                                                     // 32
    Each("FK1PW", ConvertFK1PW),                                                     // 33
    Each("FK1SW", ConvertFK1SW),                                                     // 34
    Each("FK1EW", ConvertFK1EW),                                                     // 35
    Each("F2106", ConvertF2106),                                                     // 36
    SelectOnce("F2120"),                                                             // 37
    Once("FWCHTXCR", ConvertFWCHTXCR),                                               // 38
    Once("F2441", ConvertF2441),                                                     // 39
    Once("F4136", ConvertF4136),                                                     // 40
    Each("F4835", ConvertF4835),                                                     // 41
    Each("F6252", ConvertF6252),                                                     // 42
    SelectOnce("F8606T"),                                                            // 43
    SelectOnce("F8606S"),                                                            // 44
    Once("F8885T", ConvertF8885T, "Dumping form:F8885-T"),                           // 45
    Once("F8885S", ConvertF8885S, "Dumping form:F8885-S"),                           // 46
    SelectOnce("FWROTHCO"),                                                          // 47
    EachWithBoth("F8829", ConvertF8829),                                             // 48
    Each("FEMPHOME", ConvertFEMPHOME),                                               // 49
    SelectOnce("F8853"),                                                             // 50
    SelectOnce("F8863"),                                                             // 51
    Once("FCO13", ConvertFCO13),                                                     // 52
    Once("F25553T", ConvertF25553T),                                                 // 53
    Once("F25553S", ConvertF25553S),                                                 // 54
    Each("F1099I", ConvertF1099I),                                                   // 55
    Each("F1099O", ConvertF1099O),                                                   // 56
    Each("F1099D", ConvertF1099D),                                                   // 57
    First("FSCHBTIN", ConvertFSCHBTIN, "Dumping form: FSCHBTIN (SellerFinancedMortgage)"),  // 58
    Each("FTDFP1", ConvertFTDFP1),                                                   // 59
    First("F8396", ConvertF8396),                                                    // 60
    Each("F8814", ConvertF8814),                                                     // 61
    SelectFirst("FTAXHIST"),                                                         // 62
    Junction("FSCHA13", ConvertFSCHA13),                                             // 63
    First("F5329T", ConvertF5329T),                                                  // 64
    First("F5329S", ConvertF5329S),                                                  // 65
    SelectEach("F6198C"),                                                            // 66
    SelectEach("F6198E"),                                                            // 67
    SelectEach("F6198F"),                                                            // 68
    SelectEach("F6198P"),                                                            // 69
    SelectEach("F6198S"),                                                            // 70
    SelectEach("F6198R"),                                                            // 71
    Each("F8839", ConvertF8839),                                                     // 72
    First("F8801", ConvertF8801),                                                    // 73
    First("FSCHA", ConvertFSCHA),                                                    // 74
    Each("F1099G", ConvertF1099G),                                                   // 75
    First("FWSCHD40", ReadFWSCHD40, "Dumping form:FSCHED40"),                        // 76
    First("FWCGTAX", ReadFWCGTAX),                                                   // 77
    First("FSCHD", ConvertFSCHD, "Dumping form:FSCHEDD"),                            // 78
    First("FSCHHT", ConvertFSCHHT, "Dumping form:Sched-H-T"),                        // 79
    First("FSCHHS", ConvertFSCHHS, "Dumping form:Sched-H-S"),                        // 80
    First("F2210", ConvertF2210),                                                    // 81
    SelectEach("F45622"),                                                            // 82
    SelectEach("F4562R"),                                                            // 83
    SelectEach("F4562F"),                                                            // 84
    SelectEach("F4562E"),                                                            // 85
    SelectEach("F4562C"),                                                            // 86
    First("FSSINCW", ConvertFSSINCW, "Dumping form:SocialSecBenef"),                 // 87
    First("F8812", ConvertF8812),                                                    // 88
    First("F6251", ConvertF6251),                                                    // 89
    Each("FNONCASH", ConvertFNONCASH),                                               // 90
};

// Slips the table's shape would hide: a lost or doubled row, the junction or
// the load moved, a code too long for the trace buffer.
static_assert(kSchedule.size() == 90);
// Indexes start at 0 while the row numbers in the table start at 1, so row n is kSchedule[n - 1]
// and this looks at row 1. The table is constexpr, which lets these checks run while compiling: a
// misplaced row stops the build and costs nothing at run time.
static_assert(kSchedule[0].kind == StepKind::kLoad);
// Index 62 is row 63. The size check alone cannot hold this position: adding a row to the first
// part and dropping one from the second still gives 90 rows, but pushes the junction to index 63
// and fails here. The code is compared as well as the kind, so turning a different form into the
// junction at the same place also fails. A change that really moves the junction has to update
// this index together with the row numbers.
static_assert(kSchedule[62].kind == StepKind::kJunction && kSchedule[62].code == "FSCHA13");
// Counts over the whole table, because the check above sees a single index and would still pass if
// a second Junction row were added elsewhere. Together the two prove that row 63 is the junction
// and that no other row is.
constexpr bool OneJunction() {
  int junctions = 0;
  // The comparison binds tighter than the conditional, and the addition is done last, so a row
  // adds 1 when its kind is kJunction and 0 otherwise.
  for (const ScheduleRow& row : kSchedule) junctions += row.kind == StepKind::kJunction ? 1 : 0;
  // Exactly one is required: a table without a junction gives 0 and one with two gives 2, and both
  // return false.
  return junctions == 1;
}
static_assert(OneJunction());
// Takes the codes one by one, since each row brings its own length. The longest in the table, such
// as "FINFOWKS" and "FSCHCEZS", have 8 characters, so kMaxScheduleCode cannot go below 8 without
// failing the build. Only the codes are measured; the "Dumping form" texts of the rows are not
// part of this check.
constexpr bool CodesFitTrace() {
  for (const ScheduleRow& row : kSchedule) {
    // A code of exactly kMaxScheduleCode characters still passes; one character more ends the loop
    // with false.
    if (row.code.size() > kMaxScheduleCode) return false;
  }
  return true;
}
// A new row with a longer code fails here, so the limit has to be raised where it is defined,
// along with whatever is sized from it, before such a row can be added.
static_assert(CodesFitTrace());

}  // namespace

// Returns a view, not a copy. kSchedule is a constant with static storage, so the span stays valid
// for the whole run and callers can keep it, but they cannot change the rows. The table itself is
// local to this file, and the span carries its length, so callers need not repeat the 90. Rows
// should be told apart by position and not by code, because a code can occur twice: "FINFOWKS" is
// at rows 7 and 11 with different converters, and "FSCHCEZS" is at rows 28 and 30.
std::span<const ScheduleRow> FormSchedule() { return kSchedule; }

}  // namespace lx
