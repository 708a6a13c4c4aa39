/*
 * Builds starting inputs for fuzz targets in four formats: return descriptions, worker pipe
 * frames, password books and batch result lines. Each builder fills the program's own structures,
 * or a JSON value for the password books, and has a writer turn them into bytes, so the seeds
 * follow the format that the writers produce. Some seeds are then altered or left empty on
 * purpose, to reach the readers' edge cases. UnpackedDescription instead starts from a return on
 * disk. A helper that cannot build its seed ends the process rather than leave a faulty one
 * behind.
 */
#include "cli_seeds.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>

#include "batch_passwords.h"
#include "batch_pipe.h"
#include "batch_results.h"
#include "description_json.h"
#include "named_fields.h"
#include "opened_return.h"
#include "seed_returns.h"
#include "worker_protocol.h"
#include "writer/return_description.h"

namespace lx::seeds {
namespace {

// Seeds stay small: a few forms each, so that the fuzzer's inputs stay short.
constexpr std::size_t kFormsPerDescription = 3;

// Copies the view's full length and adds no terminator, so zero bytes inside a text are kept, as
// the zeroed results seed needs.
std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

// Tables pack would not make from fields: names without values, an entry not
// in use with its flag byte clear, text ids out of order with an empty text.
FormDescription RawForm() {
  FormDescription form;
  form.code = "F4835";
  form.names = std::vector<std::pair<std::string, uint16_t>>{{"HCOPYNUM", 41451}, {"\x01\xFFname ", 7}};
  // The entries carry the field numbers of the two names above. The second one takes the copy to
  // the top of 16 bits and the value to the bottom of 32.
  form.values = std::vector<ValueEntryDescription>{
      {.field = 41451, .copy = 0, .value = 2, .flags = 1, .used = true},
      {.field = 7, .copy = 65535, .value = std::numeric_limits<int32_t>::min(), .flags = 254, .used = false}};
  // Id 9 stands before id 0, and the first text holds only bytes from 0x7F up.
  form.texts = std::vector<std::pair<uint16_t, std::string>>{{9, "\x7F\xA0\xFF"}, {0, ""}};
  return form;
}

// Every kind of field by name: a number, a text, a flag, a copy, a bare name.
FormDescription NamedForm(bool layout) {
  // The layout must be that of the return the form joins: a value that names a text holds the
  // text's id in its low half with the layout bit set and in its high half without it, so id 5 is
  // stored as 5 or as 327680.
  std::vector<cli::NamedField> fields(5);
  fields[0] = {.name = "WAGES", .kind = cli::NamedField::Kind::kNumber, .number = 7245000};
  fields[1] = {.name = "EIN", .kind = cli::NamedField::Kind::kText, .text = "36-4179255"};
  fields[2] = {.name = "SPBX", .kind = cli::NamedField::Kind::kNumber, .number = 1};
  fields[3] = {.name = "STATEST", .copy = 1, .kind = cli::NamedField::Kind::kText, .text = "IL"};
  fields[4] = {.name = "NOTE"};
  FormDescription form;
  form.code = "FW2";
  std::string error;
  if (!cli::BuildNamedTables(fields, layout, form, error)) std::abort();
  return form;
}

// The bytes a frame is written as, through a scratch file.
std::vector<uint8_t> Written(const std::vector<std::vector<std::string_view>>& frames) {
  // A temporary file is removed when it is closed, and the pointer closes it on return.
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> scratch(std::tmpfile(), std::fclose);
  if (!scratch) std::abort();
  for (const std::vector<std::string_view>& fields : frames) {
    cli::PipeFrame frame;
    frame.Set(fields);
    // The frame goes straight to the descriptor, past the buffer of the FILE. Nothing is written
    // through the FILE itself, so the two cannot get out of order, and the rewind below puts their
    // shared position back to the start for reading.
    if (!frame.Write(cli::ByteStream::Borrowed(fileno(scratch.get())))) std::abort();
  }
  std::rewind(scratch.get());
  std::vector<uint8_t> bytes;
  // An int, so that a 0xFF byte stays distinct from EOF and does not end the copy early.
  for (int c = std::fgetc(scratch.get()); c != EOF; c = std::fgetc(scratch.get())) {
    bytes.push_back(static_cast<uint8_t>(c));
  }
  return bytes;
}

}  // namespace

std::vector<Seed> DescriptionSeeds(const std::vector<std::string>& codes) {
  std::vector<Seed> seeds;
  // Each bit of combo is one flag, so eight rounds cover every combination. Combo 5 is binary 101:
  // order and swapped are set, layout is not, GroupReturn gets 15 and 3, and the seed is named
  // seed-flags5.
  for (unsigned combo = 0; combo < 8; ++combo) {
    const DataFlags flags{.order = (combo & 1) != 0, .layout = (combo & 2) != 0, .swapped = (combo & 4) != 0};
    ReturnDescription description =
        GroupReturn(codes, combo * kFormsPerDescription, kFormsPerDescription, flags);
    description.forms.push_back(NamedForm(flags.layout));
    description.forms.push_back(RawForm());
    const std::string name = "seed-flags" + std::to_string(combo);
    seeds.push_back({name, Bytes(cli::FormatDescription(description))});
  }
  seeds.push_back({"seed-no-forms", Bytes(cli::FormatDescription(ReturnDescription{}))});
  ReturnDescription bare;
  // Forms with a code and no tables at all, the last with an empty code.
  for (const char* code : {"FW2", "FSCHC", ""}) bare.forms.push_back(FormDescription{.code = code});
  seeds.push_back({"seed-bare-forms", Bytes(cli::FormatDescription(bare))});
  return seeds;
}

std::optional<std::string> UnpackedDescription(const char* path) {
  cli::OpenedReturn opened;
  cli::ReadReturn(path, nullptr, opened);
  // A return that was read only in part gives no description, so a seed always stands for a
  // complete one.
  if (opened.stage() != cli::OpenedReturn::Stage::kComplete) return std::nullopt;
  return cli::FormatDescription(DescribeForms(opened.forms, opened.flags));
}

std::vector<Seed> FrameSeeds() {
  // As the pool sends a job and a worker answers it (worker_protocol.h).
  cli::WorkerRequest job;
  job.returnPath = "returns/a.ret";
  job.stagedOutput = "out/.staging/w0/output.json";
  job.shownOutput = "out/a.json";
  job.stagedReport = "out/.staging/w0/report.html";
  job.shownReport = "out/a.report.html";
  job.hostLibrary = "/usr/lib/lximport/liblxform.so";
  job.referenceHost = true;
  job.passwordsFile = true;
  job.passwordEntry = "returns/";
  job.password = cli::WorkerRequest::Password::kFolder;
  job.passwordText = "fuzz-seed-password";
  cli::WorkerReply converted;
  converted.message = "converted";
  // The first number is the sum of the next four, 80 + 7 + 3 + 30 = 120, and the last, 2, stays
  // within the 30 before it.
  converted.totals = cli::ValueTotals{120, 80, 7, 3, 30, 2};
  cli::WorkerReply refused;
  refused.code = 0xFFFA;
  refused.status = cli::ExitStatus::kBadPassword;
  refused.message = "the password of the passwords file's entry \"returns/\" is wrong";
  refused.passwordGiven = true;
  cli::PipeFrame request, reply, failure, ready;
  cli::EncodeRequest(job, request);
  cli::EncodeReply(converted, reply);
  cli::EncodeReply(refused, failure);
  cli::EncodeReady(ready);
  // The fields are string views, so the frames and the structures encoded into them stay in scope
  // until Written has produced the bytes.
  const std::vector<std::string_view>& requestFields = request.fields();
  const std::vector<std::string_view>& replyFields = reply.fields();
  // The vector of size 1 is one frame with no fields, which differs from the next seed's frame of
  // three zero-length fields. The stream seed puts four frames back to back, so a reader has to
  // find where each one ends.
  return {
      {"seed-request", Written({requestFields})},
      {"seed-reply", Written({replyFields})},
      {"seed-empty", Written(std::vector<std::vector<std::string_view>>(1))},
      {"seed-empty-fields", Written({std::vector<std::string_view>{"", "", ""}})},
      {"seed-stream", Written({ready.fields(), requestFields, replyFields, failure.fields()})},
  };
}

std::vector<Seed> PasswordSeeds() {
  using Json = nlohmann::json;
  // nlohmann/json turns a list of pairs that each start with a string into an object, and sorts
  // its keys when it stores them: the folders book is written with `*` first. The last book needs
  // Json::object(), because empty braces would give null.
  const std::vector<std::pair<std::string, Json>> books = {
      {"seed-passwords-returns", {{"a.ret", "oakdale-demo-2005"}, {"sub/b.ret", "second"}}},
      {"seed-passwords-folders",
       {{"clients/", "folder"}, {"clients/2024/", "deeper"}, {"clients/2024/x.ret", "own"}, {"*", "default"}}},
      {"seed-passwords-given", {{"/srv/in/clients/a.ret", "by path"}, {"in/", "relative folder"}}},
      {"seed-passwords-accents", {{"Jos\u00e9/", "caf\u00e9 \u20ac"}, {"M\u00fcller.ret", "\u00df\u00e4"}}},
      {"seed-passwords-default", {{"*", ""}}},
      {"seed-passwords-empty", Json::object()},
  };
  std::vector<Seed> seeds;
  for (const auto& [name, book] : books) {
    // Pretty, as a person writes it, and on one line.
    for (const int indent : {2, -1}) {
      std::string text = book.dump(indent);
      // Copied before LoadText receives the string, so the seed is the text as dumped, whatever
      // the check does with it.
      const std::vector<uint8_t> bytes = Bytes(text);
      lx::cli::PasswordBook check;
      std::string error;
      // A book the loader refuses stops the run with the loader's reason, so a change to the
      // format shows up here and not as a seed that is rejected at once.
      if (!check.LoadText(text, name, error)) {
        std::fprintf(stderr, "seed %s is refused: %s\n", name.c_str(), error.c_str());
        std::exit(1);
      }
      seeds.push_back({name + (indent < 0 ? "-line" : ""), bytes});
    }
  }
  return seeds;
}

std::vector<Seed> ResultsSeeds() {
  using lx::cli::BatchStatus;
  // Makes one result line. Only a converted or partial result gets an output and totals, and those
  // totals add up: 100 + 12 + 8 + 0 = 120.
  const auto line = [](std::string input, BatchStatus status, std::optional<uint16_t> code = std::nullopt) {
    lx::cli::BatchResult result;
    result.input = std::move(input);
    result.status = status;
    result.code = code;
    if (status == BatchStatus::kConverted || status == BatchStatus::kPartial) {
      result.output = "out/" + result.input + ".json";
      result.totals = lx::cli::ValueTotals{120, 100, 12, 8, 0};
    }
    result.message = status == BatchStatus::kConverted ? "converted" : "the return could not be read";
    result.passwordEntry = "in/";
    result.seconds = 0.25;
    return lx::cli::BatchResultLine(result);
  };
  std::string every;
  const char* const inputs[] = {"in/a.ret", "in/b/c.ret", "in/d.txt", "solo.ret"};
  // The cast needs the statuses to be numbered from 0 without gaps. The inputs repeat after four,
  // so status 5 goes with in/b/c.ret, and status 1 alone carries a code.
  for (size_t i = 0; i < lx::cli::kBatchStatuses; ++i) {
    every += line(inputs[i % 4], static_cast<BatchStatus>(i), i == 1 ? std::optional<uint16_t>(0xFFFA) : std::nullopt);
  }
  // The same inputs come back on later lines: in/a.ret is converted and then skipped twice, and
  // in/b/c.ret fails before it converts. A reader has to settle on one outcome for each.
  const std::string resumed = line("in/a.ret", BatchStatus::kConverted, 0) + line("in/a.ret", BatchStatus::kSkipped) +
                              line("solo.ret", BatchStatus::kSkipped) + line("in/b/c.ret", BatchStatus::kFailed) +
                              line("in/b/c.ret", BatchStatus::kConverted, 0) + line("in/a.ret", BatchStatus::kSkipped);
  // None of these paths is among the inputs above, and one holds bytes that are not valid UTF-8.
  const std::string others = line("in/gone.ret", BatchStatus::kConverted, 0) + line("in/\xff\xfe.ret", BatchStatus::kFailed) +
                             line("elsewhere/a.ret", BatchStatus::kCrashed) + line("in/gone.ret", BatchStatus::kSkipped);
  const std::string last = line("in/d.txt", BatchStatus::kNotReturn);
  // The torn seed ends in the first half of a line, without the rest or its end; the zeroed one
  // has 64 zero bytes after its last complete line.
  return {
      {"seed-results-every-status", Bytes(every)},
      {"seed-results-resumed", Bytes(resumed)},
      {"seed-results-other-paths", Bytes(others)},
      {"seed-results-torn", Bytes(every + last.substr(0, last.size() / 2))},
      {"seed-results-zeroed", Bytes(resumed + std::string(64, '\0'))},
      {"seed-results-empty", {}},
  };
}

}  // namespace lx::seeds
