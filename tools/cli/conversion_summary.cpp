#include "conversion_summary.h"

#include <map>
#include <set>
#include <string_view>
#include <vector>

#include "base/trace.h"
#include "convert/schedule.h"
#include "forms/form_schedule.h"
#include "opened_return.h"
#include "returnfile/memory_reader.h"

namespace lx::cli {
namespace {

constexpr std::string_view kDumpPrefix = "Dumping form:";
// The taxpayer's short business schedule row traces this instead of its own
// text when only the spouse's form is present.
constexpr std::string_view kBlankTaxpayerText =
    "Dumping form: Create Blank TAXPAYER FORM if SPOUSE form is present";

std::string TraceTextOf(const ScheduleRow& row) {
  if (!row.traceText.empty()) return std::string(row.traceText);
  return std::string(kDumpPrefix) + std::string(row.code);
}

bool Matches(const ScheduleRow& row, const std::string& code) {
  if (row.kind == StepKind::kLoad) return false;
  if (row.kind == StepKind::kEachPrefix) return code.starts_with(row.code);
  return code == row.code;
}

// Counts the forms begun, for the row whose trace text came last. A row that
// visits every code with a prefix traces its own code each time; the k-th
// time it is visiting the k-th such form in file order, whose code counts.
class RowAttribution : public TraceHook {
 public:
  explicit RowAttribution(const FormList& forms) {
    for (const ScheduleRow& row : FormSchedule()) {
      if (row.kind == StepKind::kLoad) continue;
      const std::string text = TraceTextOf(row);
      codeOfText_.emplace(text, std::string(row.code));
      if (row.role == ShortScheduleRole::kTaxpayer) {
        codeOfText_.emplace(std::string(kBlankTaxpayerText), std::string(row.code));
      }
      if (row.kind != StepKind::kEachPrefix) continue;
      std::vector<std::string>& visits = prefixVisits_[text];
      for (int32_t i = 0; i < forms.count(); ++i) {
        const std::string& code = forms.InFileOrder(i).code;
        if (Matches(row, code)) visits.push_back(code);
      }
    }
  }

  // Only a row's own text moves the attribution on; the texts traced inside
  // a converter ("\tttEndForm()") leave it with the row.
  void Text(std::string_view text) override {
    const std::string key(text);
    const auto row = codeOfText_.find(key);
    if (row == codeOfText_.end()) return;
    current_ = row->second;
    traced_.insert(key);
    if (const auto visits = prefixVisits_.find(key); visits != prefixVisits_.end()) {
      size_t& next = visitsMade_[key];
      if (next < visits->second.size()) current_ = visits->second[next++];
    }
  }

  void CountBegun() { ++begun_[current_]; }

  const std::map<std::string, int32_t>& begun() const { return begun_; }
  bool Traced(const ScheduleRow& row) const { return traced_.count(TraceTextOf(row)) != 0; }

 private:
  std::map<std::string, std::string> codeOfText_;
  std::map<std::string, std::vector<std::string>> prefixVisits_;  // row text -> codes
  std::map<std::string, size_t> visitsMade_;
  std::set<std::string> traced_;
  std::string current_;
  std::map<std::string, int32_t> begun_;
};

// The in-memory host: plain C functions, so the attribution they report to
// is reached through one pointer, set only for the length of a dry run.
RowAttribution* gAttribution = nullptr;

extern "C" {
int32_t DryBeginForm(int32_t, int32_t) {
  gAttribution->CountBegun();
  return 1;
}
int32_t DryBeginChildForm(int32_t, int32_t, int32_t) {
  gAttribution->CountBegun();
  return 1;
}
int32_t DryEndForm() { return 1; }
int32_t DryWriteNum(double, int32_t, int32_t) { return 1; }
int32_t DryWriteStr(const char*, int32_t, int32_t) { return 1; }
}

class ActiveAttribution {
 public:
  explicit ActiveAttribution(RowAttribution& attribution) { gAttribution = &attribution; }
  ActiveAttribution(const ActiveAttribution&) = delete;
  ActiveAttribution& operator=(const ActiveAttribution&) = delete;
  ~ActiveAttribution() { gAttribution = nullptr; }
};

}  // namespace

CodeUse UseOf(const std::string& code) {
  CodeUse use = CodeUse::kNotScheduled;
  for (const ScheduleRow& row : FormSchedule()) {
    if (!Matches(row, code)) continue;
    if (!row.selectOnly()) return CodeUse::kConverted;
    use = CodeUse::kSelectedOnly;
  }
  return use;
}

bool SummarizeConversion(const char* path, const char* password, ConversionSummary& summary,
                         std::string& error) {
  summary = {};
  OpenedReturn opened;
  ReadReturn(path, password, opened);
  if (opened.stage() == OpenedReturn::Stage::kContainer ||
      opened.stage() == OpenedReturn::Stage::kOpening ||
      opened.stage() == OpenedReturn::Stage::kHead) {
    error = "the return cannot be opened and checked again";
    return false;
  }
  std::map<std::string, size_t> indexOf;
  // The code's entry, added after the others when it is new.
  const auto entryOf = [&](const std::string& code) -> CodeSummary& {
    const auto [at, added] = indexOf.try_emplace(code, summary.codes.size());
    if (added) {
      CodeSummary& entry = summary.codes.emplace_back();
      entry.code = code;
      entry.use = UseOf(code);
    }
    return summary.codes[at->second];
  };
  for (int32_t i = 0; i < opened.forms.count(); ++i) ++entryOf(opened.forms.InFileOrder(i).code).instances;

  RowAttribution attribution(opened.forms);
  FormFunctions host{DryBeginForm, DryBeginChildForm, DryEndForm, DryWriteNum, DryWriteStr};
  {
    const ActiveAttribution active(attribution);
    MemoryReader reader(opened.file.body.get(), opened.file.size);
    summary.complete = RunConversion(reader, opened.flags, host, FormSchedule(), attribution) == 1;
  }
  for (const auto& [code, count] : attribution.begun()) {
    if (!code.empty()) entryOf(code).targetForms += count;
  }
  std::set<std::string> listed;
  for (const ScheduleRow& row : FormSchedule()) {
    if (row.kind == StepKind::kLoad || row.selectOnly() || attribution.Traced(row)) continue;
    if (listed.insert(std::string(row.code)).second) summary.convertersNotRun.emplace_back(row.code);
  }
  return true;
}

}  // namespace lx::cli
