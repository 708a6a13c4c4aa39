/*
 * Turns a finished ReviewRun into a JSON document and into summary figures, and writes the
 * document to a path whose extension picks the format. ReviewJson assembles the document from
 * small helpers that each build one section, reading the recorder and the facts gathered before
 * conversion without changing either. SummaryOf walks the same recorder, so both outputs rest on
 * the same record. WriteReviewFile settles the format, then renders what ReviewJson returns and
 * hands the text to the atomic writer. The run must be filled before these calls, and its source
 * pointer must be set, since the file section and the choice of file access read through it.
 */
#include "review_report.h"
#include "path_checks.h"

#include <cctype>

#include <cmath>
#include <cstdio>
#include <set>

#include "atomic_file.h"
#include "convert/schedule.h"
#include "entry/result_codes.h"
#include "entry/version_text.h"
#include "files.h"
#include "forms/form_schedule.h"
#include "made_time.h"
#include "path_json.h"
#include "result_messages.h"
#include "review_render.h"
#include "schedule_stop.h"
#include "value_unit.h"
#include "windows1252.h"

namespace lx::cli {
namespace {

using nlohmann::json;

constexpr std::string_view kFormat = "lximport-report/1";

// Texts of the file as the reference library writes them: its Windows-1252
// characters in UTF-8.
std::string Text(std::string_view bytes) {
  std::string utf8;
  lxform::AppendUtf8(utf8, bytes);
  return utf8;
}

// A number as the reference library writes it: whole numbers without a
// fraction, others in their shortest form, the non-finite ones as texts.
json Number(double value) {
  // JSON has no number for these values, and they must be caught before the cast to int64_t below,
  // which is undefined for them.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  constexpr double kExact = 9007199254740992.0;  // 2^53: every whole double below is exact
  // 3.0 is written as 3, while 0.5 stays a double. The limit is exclusive, so 2^53 itself also
  // stays a double. It also keeps the cast well inside the range of int64_t. Negative zero passes
  // the test and is written as 0.
  if (value == std::trunc(value) && std::fabs(value) < kExact) return static_cast<int64_t>(value);
  return value;
}

const char* StatusName(ValueStatus status) {
  // Without a default case, a compiler that checks enum switches can point out a status added
  // later. Until it is given a case, such a status would be reported as notRead.
  switch (status) {
    case ValueStatus::kWritten: return "written";
    case ValueStatus::kConsulted: return "consulted";
    case ValueStatus::kSelection: return "selection";
    case ValueStatus::kNotRead: break;
  }
  return "notRead";
}

const char* TakenName(CodeUse use) {
  switch (use) {
    case CodeUse::kConverted: return "converter";
    case CodeUse::kSelectedOnly: return "selected";
    case CodeUse::kNotScheduled: break;
  }
  return "none";
}

// A conversion in part is tested first because its message gives the reason it stopped, which the
// general words for the result code would not. A bad password comes next, as its wording depends
// on whether the return is protected and whether a password was given. Other codes take the
// general description.
std::string MessageOf(const ReviewRun& run) {
  if (ConvertedInPart(run.code, run.recorder)) return "converted in part: " + InPartWhy(run.recorder);
  if (run.code == kResultBadPassword) {
    return std::string(BadPasswordWhat(run.source->container.isProtected, run.passwordGiven));
  }
  return std::string(DescribeResult(run.code).what);
}

// Why a conversion failed, as a word the page turns into what to do; null
// for a conversion that succeeded.
json CauseOf(const ReviewRun& run) {
  // The worklist page looks this word up with FindCause. A failure whose word is found there is
  // shown as a conversion that never ran, and any other as one that ran and failed, so a new or
  // renamed word has to be matched on the page's side.
  switch (run.code) {
    case kResultOk: return nullptr;
    case kResultBadPassword:
      // Protection is tested before passwordGiven: for an unprotected return the fault lies with
      // the password having been used at all, so neither of the other two words would fit.
      if (!run.source->container.isProtected) return "passwordNotNeeded";
      return run.passwordGiven ? "wrongPassword" : "noPassword";
    case kResultFileError: {
      const ContainerInfo& container = run.source->container;
      // The container facts are read in order of how far reading got. With an unknown magic, an
      // empty size gives unreadable and any other size gives notReturn. With a known magic, a
      // header that was not read gives damagedHeader, and one that was read leaves unreadable for
      // what follows it.
      if (!container.magicKnown) return container.fileSize == 0 ? "unreadable" : "notReturn";
      return container.headerRead ? "unreadable" : "damagedHeader";
    }
    // The same code covers two situations: if the recorder saw the conversion run, the failure
    // came during it; otherwise the return was turned down beforehand.
    case kResultBadReturn: return run.recorder.ran() ? "conversionFailed" : "notTaxYear";
    case kResultOutputRefused: return "outputRefused";
    case kResultHostNotLoaded:
    case kResultHostIncomplete: return "hostLibrary";
    default: return "unknown";
  }
}

// One thing the decoder passed over: what kind, where, and the words for it.
json LossJson(const ReturnLoss& loss) {
  // The form and table keys are present even when null, while method appears only when the loss
  // has one, so a reader must allow for its absence.
  json entry = {{"kind", KindName(loss.kind)}, {"form", nullptr}, {"table", nullptr}};
  if (loss.form) {
    entry["form"] = {{"source", loss.form->position},
                     {"code", Text(loss.form->code)},
                     {"instance", loss.form->instance}};
  }
  if (loss.table) entry["table"] = TableName(*loss.table);
  if (loss.method) entry["method"] = *loss.method;
  entry["message"] = loss.words;
  return entry;
}

// The damage and the information in two lists.
std::pair<json, json> LossesJson(const ReviewRecorder& recorder) {
  json damage = json::array();
  json information = json::array();
  for (const ReturnLoss& loss : recorder.Losses()) (loss.damage() ? damage : information).push_back(LossJson(loss));
  return {std::move(damage), std::move(information)};
}

json RowCode(int32_t row) {
  // Rows are numbered from 1, so row 1 is element 0 of the schedule. A row of 0 would wrap to a
  // huge index, so callers must pass a row that exists. A row without a code gives null.
  const std::string_view code = FormSchedule()[static_cast<size_t>(row - 1)].code;
  return code.empty() ? json(nullptr) : json(Text(code));
}

json ScheduleJson(const ReviewRecorder& recorder) {
  // The defaults describe a schedule that ran to its end. They keep all four keys in the document,
  // so a reader can tell that nothing was skipped from a key that is missing.
  json schedule = {
      {"stoppedAt", nullptr}, {"skipped", json::array()}, {"skippedForms", json::array()}, {"failedAt", nullptr}};
  if (const std::optional<int32_t> row = recorder.stoppedAt()) {
    const bool load = FormSchedule()[static_cast<size_t>(*row - 1)].kind == StepKind::kLoad;
    schedule["stoppedAt"] = {
        {"row", *row},
        {"code", RowCode(*row)},
        {"why", load ? "the return's data could not be parsed" : "a converter failed"}};
    const std::vector<int32_t> skipped = recorder.SkippedRows();
    // These are row numbers, counted from 1, whereas skippedForms holds positions in the sources
    // array, counted from 0, which match the index each source is given in ReviewJson.
    schedule["skipped"] = skipped;
    // The forms those rows would have taken, so that a reader need not know
    // the schedule to tell what is missing.
    for (size_t s = 0; s < recorder.sources().size(); ++s)
      if (RowsTake(skipped, recorder.sources()[s].code)) schedule["skippedForms"].push_back(s);
  }
  if (const std::optional<int32_t> row = recorder.failedAt()) {
    schedule["failedAt"] = {{"row", *row}, {"code", RowCode(*row)}};
  }
  return schedule;
}

// The return's path as text, with its exact bytes beside it when they are
// not valid UTF-8.
json FileJson(const ReviewRun& run) {
  // The size as read through the opened file: none when it could not be opened.
  json file = {{"size", run.source->container.fileSize}, {"protected", run.source->container.isProtected}};
  PutPath(file, "path", run.source->path);
  return file;
}

// The value of a field of the filer worksheet, copy 0, as the text it names
// (or the text a reader found); none when the field or its text is absent.
std::optional<std::string> FilerText(const ReviewedSource& form, std::string_view name) {
  // The first copy 0 entry with the name decides, even if it has no text: later entries are not
  // tried. An entry without a name never matches, because an empty optional is unequal to any
  // string.
  for (const ReviewedValue& value : form.values) {
    if (value.copy != 0 || value.name != name) continue;
    if (value.namedText) return value.namedText;
    return value.text;
  }
  return std::nullopt;
}

// Parts of a name joined by single spaces, each without its outer spaces;
// null when no part has a letter to show.
json JoinedName(const ReviewedSource* form, std::initializer_list<std::string_view> fields) {
  if (form == nullptr) return nullptr;
  std::string joined;
  for (const std::string_view field : fields) {
    const std::optional<std::string> part = FilerText(*form, field);
    if (!part) continue;
    // Only spaces are trimmed. For " AB " first is 1 and last is 2, so two characters are kept. A
    // part made of spaces alone is skipped before the separator is added, so it leaves no double
    // space in the joined name.
    const size_t first = part->find_first_not_of(' ');
    if (first == std::string::npos) continue;
    const size_t last = part->find_last_not_of(' ');
    if (!joined.empty()) joined += ' ';
    joined += part->substr(first, last - first + 1);
  }
  return joined.empty() ? json(nullptr) : json(Text(joined));
}

// Whose return it is, from the first filer worksheet; of the taxpayer's
// identification number only its last four digits, for the review's header.
json TaxpayerJson(const ReviewRecorder& recorder) {
  // Points into the recorder's own list, which stays unchanged while the report is built. It
  // remains null when the return has no such form, and all three results are then null.
  const ReviewedSource* filer = nullptr;
  for (const ReviewedSource& source : recorder.sources()) {
    if (source.code == "FINFOWKS") {
      filer = &source;
      break;
    }
  }
  json last4 = nullptr;
  if (filer != nullptr) {
    if (const std::optional<std::string> id = FilerText(*filer, "TSSN")) {
      std::string digits;
      for (const char c : *id)
        if (c >= '0' && c <= '9') digits += c;
      // Separators have been dropped by now, so "12-345" gives "12345" and then "2345". With fewer
      // than four digits the result stays null. It is kept as a string so that leading zeros
      // survive.
      if (digits.size() >= 4) last4 = digits.substr(digits.size() - 4);
    }
  }
  return {{"name", JoinedName(filer, {"TFN", "TMI", "TLN", "TSF"})},
          {"spouse", JoinedName(filer, {"SFN", "SMI", "SLN", "SSF"})},
          {"idLast4", std::move(last4)}};
}

}  // namespace

namespace {

// The extensions of a report, in any letter case ("X.HTML" as saved by a
// Windows dialog).
struct ReportExtension {
  std::string_view extension;
  ReportFormat format;
};
// Extensions must be listed in lower case, because EndsWithIgnoringCase lowers only the path's
// characters. The order does not matter: a path ending in .html does not end in .htm.
constexpr ReportExtension kReportExtensions[] = {
    {".json", ReportFormat::kJson}, {".html", ReportFormat::kHtml}, {".htm", ReportFormat::kHtml}};

bool EndsWithIgnoringCase(const std::string& text, std::string_view end) {
  // Guards the subtraction below, which is unsigned and would wrap for a path shorter than the
  // extension.
  if (text.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i) {
    const char c = text[text.size() - end.size() + i];
    // std::tolower is undefined for negative values other than EOF, and a plain char can be
    // negative for bytes above 127, as in UTF-8 paths.
    if (std::tolower(static_cast<unsigned char>(c)) != end[i]) return false;
  }
  return true;
}

}  // namespace

std::optional<ReportFormat> ReportFormatOf(const std::string& path) {
  for (const ReportExtension& known : kReportExtensions) {
    if (EndsWithIgnoringCase(path, known.extension)) return known.format;
  }
  return std::nullopt;
}

bool CheckReportPath(const std::string& path, std::string& error) {
  if (!ReportFormatOf(path)) {
    error = "the report " + path + " must end in .json or .html, which give its format";
    return false;
  }
  if (const std::optional<std::string> problem = OutputPathProblem(path, "report")) {
    error = *problem;
    return false;
  }
  return true;
}

json TotalsJson(const ValueTotals& totals) {
  return {{"values", totals.values},
          {"written", totals.written},
          {"consulted", totals.consulted},
          {"selection", totals.selection},
          {"notRead", totals.notRead},
          {"nothingToEnter", totals.nothingToEnter}};
}

// The arrays refer to one another by position: a value's targets name an index in targets, and a
// write's sources name an index in sources. Both loops therefore emit every item in the recorder's
// order, and leaving one out would shift the references. The entry number is the position in the
// value table, counting unused entries, so it is not an index into the values array.
json ReviewJson(const ReviewRun& run) {
  const ReviewRecorder& recorder = run.recorder;
  json sources = json::array();
  for (size_t s = 0; s < recorder.sources().size(); ++s) {
    const ReviewedSource& source = recorder.sources()[s];
    json values = json::array();
    for (const ReviewedValue& value : source.values) {
      json v = {{"entry", value.entry}, {"field", value.field}};
      if (value.name) v["name"] = Text(*value.name);
      v["copy"] = value.copy;
      v["value"] = value.value;
      const std::optional<uint32_t> divisor = DivisorOf(source.code, value.name.value_or(""));
      v["divisor"] = divisor ? json(*divisor) : json(nullptr);
      // The cast makes this a floating-point division. With a divisor of 100, a stored 12345 gives
      // 123.45, while 12300 gives 123, which Number writes without a fraction. A value with no
      // divisor has a null amount, and the worklist then falls back to the stored number.
      v["amount"] = divisor ? Number(value.value / static_cast<double>(*divisor)) : json(nullptr);
      v["flags"] = value.flags;
      if (value.text) v["text"] = Text(*value.text);
      if (value.namedText) v["namedText"] = Text(*value.namedText);
      if (value.textMissing) v["textMissing"] = true;
      v["status"] = StatusName(recorder.StatusOf(s, value));
      // Only written values get a targets key; for the other statuses it is absent, not an empty
      // array.
      if (recorder.StatusOf(s, value) == ValueStatus::kWritten) {
        json targets = json::array();
        for (const WriteTarget& t : value.targets) {
          targets.push_back({{"target", t.target}, {"line", t.line}, {"copy", t.copy}});
        }
        v["targets"] = std::move(targets);
      }
      values.push_back(std::move(v));
    }
    sources.push_back({{"index", s},
                       {"code", Text(source.code)},
                       {"instance", source.instance},
                       {"taken", TakenName(source.taken)},
                       {"values", std::move(values)}});
  }
  json targets = json::array();
  for (size_t t = 0; t < recorder.targets().size(); ++t) {
    const ReviewedTarget& target = recorder.targets()[t];
    json writes = json::array();
    for (const ReviewedWrite& write : target.writes) {
      json w = {{"line", write.line}, {"copy", write.copy}};
      if (write.isText) {
        w["text"] = Text(write.text);
      } else {
        w["number"] = Number(write.number);
      }
      json from = json::array();
      bool otherInstance = false;
      bool kept = false;
      for (const EntrySource& source : write.sources) {
        from.push_back({{"source", source.source}, {"entry", source.entry}});
        // Each flag is true when at least one source has it. A write with no sources has both
        // false.
        otherInstance = otherInstance || source.otherInstance;
        kept = kept || source.kept;
      }
      w["sources"] = std::move(from);
      w["otherInstance"] = otherInstance;
      w["kept"] = kept;
      writes.push_back(std::move(w));
    }
    json form = {{"index", t}, {"form", target.form}};
    // A target carries either parent or arg, never both, and readers tell a child form by the
    // parent key.
    if (target.parent) {
      form["parent"] = {{"form", target.parent->first}, {"copy", target.parent->second}};
    } else {
      form["arg"] = target.arg;
    }
    form["ended"] = target.ended;
    form["writes"] = std::move(writes);
    targets.push_back(std::move(form));
  }
  auto [damage, information] = LossesJson(recorder);
  return {{"format", kFormat},
          {"file", FileJson(run)},
          {"version", kVersionText},
          {"made", MadeNow()},
          {"tool", {{"name", "lximport"}, {"version", LX_CLI_VERSION}}},
          {"taxpayer", TaxpayerJson(recorder)},
          {"result", {{"code", run.code},
                      {"hex", HexCode(run.code)},
                      {"message", MessageOf(run)},
                      {"partial", StoppedEarly(run.code, recorder)},
                      {"cause", CauseOf(run)},
                      {"damage", std::move(damage)},
                      {"information", std::move(information)}}},
          {"totals", TotalsJson(recorder.Totals())},
          {"schedule", ScheduleJson(recorder)},
          {"sources", std::move(sources)},
          {"targets", std::move(targets)}};
}

ConversionSummary SummaryOf(const ReviewRun& run) {
  const ReviewRecorder& recorder = run.recorder;
  ConversionSummary summary;
  std::map<std::string, size_t> indexOf;
  const auto entryOf = [&](const std::string& code) -> CodeSummary& {
    // The map holds positions, not references, because growing the vector can move its elements. A
    // new code takes the current size, which is the place emplace_back then fills. For codes A, B,
    // A the positions are 0, 1, 0, and A ends with two instances. The reference returned is only
    // good until the next call, so callers use it at once.
    const auto [at, added] = indexOf.try_emplace(code, summary.codes.size());
    if (added) {
      CodeSummary& entry = summary.codes.emplace_back();
      entry.code = code;
      entry.use = UseOf(code);
    }
    return summary.codes[at->second];
  };
  for (const ReviewedSource& source : recorder.sources()) ++entryOf(source.code).instances;
  summary.totals = recorder.Totals();
  // A code that has targets but no counted source gets its entry here, after those found from the
  // sources.
  for (const ReviewedTarget& target : recorder.targets()) ++entryOf(target.code).targetForms;
  const std::span<const ScheduleRow> rows = FormSchedule();
  const std::vector<int32_t> skipped = recorder.SkippedRows();
  std::set<std::string> listed;
  for (size_t i = 0; i < rows.size(); ++i) {
    const ScheduleRow& row = rows[i];
    const auto number = static_cast<int32_t>(i) + 1;
    // These rows are left out because a missing selection on them does not mean that a converter
    // had nothing to do.
    if (row.kind == StepKind::kLoad || row.kind == StepKind::kJunction || row.selectOnly()) continue;
    if (recorder.RowSelected(number)) continue;
    // Rows the schedule never reached are not listed as converters that did not run: they are
    // reported through SkippedRows instead.
    if (std::find(skipped.begin(), skipped.end(), number) != skipped.end()) continue;
    // Several rows can share a code. The set lets each code through once, so the list keeps the
    // schedule's order without repeats.
    if (listed.insert(std::string(row.code)).second) summary.convertersNotRun.emplace_back(row.code);
  }
  summary.partial = ConvertedInPart(run.code, recorder);
  if (summary.partial) summary.inPartWhy = InPartWhy(recorder);
  summary.complete = run.code == kResultOk;
  return summary;
}

bool WriteReviewFile(const ReviewRun& run, const std::string& reportPath, std::string& error) {
  // The extension is tested again here, so the function does not depend on CheckReportPath having
  // been called first.
  const std::optional<ReportFormat> format = ReportFormatOf(reportPath);
  if (!format) {
    error = "the report must be a .json or an .html file: " + reportPath;
    return false;
  }
  // The page shows the return's values: no wider than the return.
  const NewFileAccess access(run.source->container.isProtected ? NewFileAccess::Rule::kOwnerOnly
                                                               : NewFileAccess::Rule::kNoWiderThanSource,
                             run.source->path);
  // The whole document is rendered in memory before the writer is entered, so running out of
  // memory while rendering happens before the writer starts. The access object is passed to
  // nothing, but as a named local it lives until the function returns, and the write falls within
  // its lifetime.
  return WriteFileAtomically(reportPath, RenderReport(ReviewJson(run), *format), error);
}

}  // namespace lx::cli
