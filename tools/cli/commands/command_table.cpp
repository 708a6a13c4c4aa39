/*
 * Holds what people read about the commands as compile-time constants: an array of argument rows
 * for each command, and one table that ties each array to a name, an Add function, examples and
 * exit statuses. Rows that several commands share are defined once and copied into their arrays,
 * so their wording cannot drift apart. A static_assert runs every table row through the
 * completeness checks, so an entry that breaks a rule stops the build instead of showing up in the
 * help. The functions at the end only hand out views and pointers, without copying or allocating.
 */
#include "command_table.h"

#include "command_help.h"
#include "commands.h"

namespace lx::cli {
namespace {

using S = ExitStatus;

// Said the same wherever a command takes them.
constexpr ArgumentHelp kPasswordFile{"--password-file", "FILE",
                                     "read the password from FILE: UTF-8, UTF-16 with its byte "
                                     "order mark, or the host's own bytes; one trailing line end "
                                     "is not part of it"};
// The empty value marks a flag. pack leaves this row out because AddPackCommand calls
// AddPasswordOptions with withStdin false.
constexpr ArgumentHelp kPasswordStdin{"--password-stdin", "",
                                      "read the password from the standard input"};
constexpr ArgumentHelp kHostLib{"--host-lib", "PATH",
                                "the form-writing library to write through (default: the "
                                "reference library)"};
// -q and -v of a command that prints nothing on standard error but errors.
constexpr ArgumentHelp kQuietSilent{"--quiet", "",
                                    "the same as without it: this command prints only errors on "
                                    "standard error"};
// This also fits overview, although that command prints more than errors: RunOverview compares its
// verbosity only with kQuiet, so verbose behaves as normal.
constexpr ArgumentHelp kVerboseSilent{"--verbose", "",
                                      "the same as without it: this command has no details to add"};

// The --quiet words follow RunConvert, which then drops the success message and the summary but
// still prints the message of a partial conversion. A report that was written goes unmentioned
// too, while one that could not be written is still named.
constexpr ArgumentHelp kConvert[] = {
    {"RETURN", "", "the return file"},
    {"--output", "OUTPUT.json", "the output return (JSON with the reference library)"},
    kHostLib,
    kPasswordFile,
    kPasswordStdin,
    {"--report", "REPORT",
     "also write the review (.json or .html) of the same conversion"},
    {"--trace", "", "print every step's trace on standard error"},
    {"--quiet", "", "print only errors and a conversion in part"},
    {"--verbose", "", "also print the per-form table of what was carried"},
};

constexpr ArgumentHelp kReport[] = {
    {"RETURN", "", "the return file"},
    {"--output", "REPORT",
     "the review: .json or .html, or - for the standard output (without -o, --open puts the page "
     "in the reviews folder)"},
    {"--format", "json|html", "with -o -: json (the default) or html"},
    {"--open", "", "open the page in the browser once written"},
    kPasswordFile,
    kPasswordStdin,
    {"--quiet", "", "print only errors and a conversion in part"},
    {"--verbose", "", "also print the per-form table of what was carried"},
};

// The ranges and defaults here are words only and nothing in this table enforces them, so a limit
// changed in the command must be changed here as well.
constexpr ArgumentHelp kBatch[] = {
    {"INPUT", "", "return files, and folders searched for them"},
    {"--output", "OUTDIR", "the folder the outputs go to"},
    {"--jobs", "N", "conversions at once, 1 to 1024 (default: one per core)"},
    {"--results", "FILE", "record one JSON line per file in FILE"},
    {"--passwords", "FILE",
     "a private JSON file from return paths, folders (ending in /) or \"*\" to passwords"},
    {"--resume", "", "go on from an earlier batch: skip what its results say is converted"},
    {"--force", "", "overwrite existing outputs"},
    {"--timeout", "SECONDS", "the seconds a return may take, more than 0 (default: 60)"},
    {"--worker-returns", "N",
     "returns a worker converts before a new one takes its place, 1 to 1000000 (default: 1000)"},
    kHostLib,
    {"--shard", "K/N", "convert only share K of N of the files, 1 <= K <= N"},
    {"--report", "html|json", "also write a review beside each output"},
    {"--overview", "FILE.html",
     "write the batch's overview page in FILE.html (default: beside --results, as .html)"},
    {"--quiet", "", "print only the failures, errors and the summary; no progress"},
    {"--verbose", "", "also print a line for each return converted"},
};

constexpr ArgumentHelp kOverview[] = {
    {"RESULTS", "", "results files of lximport batch (one per shard)"},
    {"--output", "FILE.html", "the page to write"},
    {"--quiet", "", "print only errors, not the line that names the page"},
    kVerboseSilent,
};

// The two silent rows hold because RunInspect never reads its verbosity. Should it start to print
// notes, these rows need words of their own.
constexpr ArgumentHelp kInspect[] = {
    {"RETURN", "", "the return file"},
    kPasswordFile,
    kPasswordStdin,
    {"--json", "", "print JSON instead of a report for people"},
    {"--form", "CODE", "also list the fields of every form with this code"},
    kQuietSilent,
    kVerboseSilent,
};

// --order, --layout and --swapped set the DataFlags that RunPack hands to ParseDescription with
// the text, while --stored reaches only BuildReturnBody.
constexpr ArgumentHelp kPack[] = {
    {"DESCRIPTION", "", "the description (JSON)"},
    {"--output", "RETURN", "the return file to write"},
    kPasswordFile,
    {"--order", "", "set OrderFlag: 16-bit framing numbers little-endian, the rest big-endian"},
    {"--layout", "",
     "set LayoutFlag: the layout byte 4, moving blob lengths, flag bytes and text ids"},
    {"--swapped", "", "write the magic \"DADA\" and the byte-reversed cipher"},
    {"--stored", "", "store every table plainly instead of compressed"},
    kQuietSilent,
    kVerboseSilent,
};

constexpr ArgumentHelp kUnpack[] = {
    {"RETURN", "", "the return file"},
    {"--output", "DESCRIPTION.json",
     "the description to write (default, or -: the standard output)"},
    kPasswordFile,
    {"--quiet", "", "leave out the note that a password was not used"},
    kVerboseSilent,
};

constexpr ArgumentHelp kHelp[] = {
    {"COMMAND", "", "the command whose options, examples and exit statuses to show"},
};

// Row order matters: Commands() hands the rows out as they stand, and main registers them in that
// order. Places left unset are value-initialized, so a missing third example has an empty line and
// the unused statuses are zero. convert fills 13 of the 14 status places; a list longer than 14
// does not compile. kFailed stands in every row but help's, since main returns it when an
// exception escapes a command. The checks below cannot tell whether a list matches what the
// command really returns, so keep the two in step by hand.
constexpr CommandEntry kCommands[] = {
    {"convert", AddConvertCommand,
     "Convert a return into an output return, as the host does",
     kConvert,
     {{{"convert client.ret -o client.json",
        "convert through the reference library into a JSON output return"},
       {"convert client.ret -o client.json --report client-review.html",
        "also write the review of what was carried and what was not"},
       {"convert client.ret -o client.json --password-file client.pw",
        "convert a protected return"}}},
     {S::kOk, S::kFailed, S::kUsage, S::kOutputFailed, S::kNoPassword, S::kFileError,
      S::kOutputRefused, S::kBadReturn, S::kHostNotLoaded, S::kHostIncomplete, S::kBadPassword,
      S::kPartial, S::kUnknownResult}},
    {"report", AddReportCommand,
     "Review a conversion: where each line came from, what was not carried",
     kReport,
     {{{"report client.ret -o client-review.html", "the review as one page for a browser"},
       {"report client.ret -o client-review.json", "the same review as a JSON document"},
       {"report client.ret -o client-review.html --password-stdin < client.pw",
        "the review of a protected return"}}},
     {S::kOk, S::kFailed, S::kUsage, S::kOutputFailed, S::kNoPassword, S::kFileError,
      S::kBadReturn, S::kBadPassword, S::kPartial, S::kUnknownResult}},
    {"batch", AddBatchCommand,
     "Convert every return in folders of returns, in parallel, going on past failures",
     kBatch,
     {{{"batch clients/ -o converted/ --results results.jsonl",
        "convert every return under clients/, one JSON line per return in results.jsonl"},
       {"batch clients/ -o converted/ --results results.jsonl --resume",
        "go on after an interruption, skipping what is converted"},
       {"batch clients/ -o converted/ --passwords passwords.json --shard 2/4",
        "this machine's quarter of the returns, protected ones with their passwords"}}},
     {S::kOk, S::kFailed, S::kUsage, S::kBatchFailures, S::kBatchRefused, S::kInterrupted}},
    {"overview", AddOverviewCommand,
     "Make the overview page of a migration from batch results files",
     kOverview,
     {{{"overview results.jsonl -o overview.html",
        "the page of what a batch left behind, made again from its results"},
       {"overview shard1.jsonl shard2.jsonl -o overview.html",
        "one page over the results of two machines' shards"}}},
     {S::kOk, S::kFailed, S::kUsage, S::kBadInput, S::kOutputFailed}},
    {"inspect", AddInspectCommand,
     "Show a return file's container, head check, forms and fields",
     kInspect,
     {{{"inspect client.ret", "what the container holds, the head check and the forms"},
       {"inspect client.ret --form FW2 --json", "one form's fields, as JSON"}}},
     {S::kOk, S::kFailed, S::kUsage, S::kOutputFailed, S::kNoPassword, S::kFileError,
      S::kBadReturn, S::kBadPassword}},
    {"pack", AddPackCommand,
     "Write a return file from a description",
     kPack,
     {{{"pack sample-return.json -o sample.ret", "write a return file from a description"},
       {"pack sample-return.json -o protected.ret --password-file sample-password.txt",
        "the same return, protected"}}},
     {S::kOk, S::kFailed, S::kUsage, S::kBadInput, S::kOutputFailed, S::kNoPassword}},
    {"unpack", AddUnpackCommand,
     "Describe what a return file holds, as pack reads it",
     kUnpack,
     {{{"unpack client.ret -o client-description.json", "describe a return file as JSON"},
       {"unpack protected.ret --password-file sample-password.txt",
        "describe a protected one on standard output"}}},
     {S::kOk, S::kFailed, S::kUsage, S::kOutputFailed, S::kNoPassword, S::kFileError,
      S::kBadReturn, S::kBadPassword}},
    {"help", AddHelpCommand,
     "Show the commands, or one command's help",
     kHelp,
     {{{"help", "the commands"}, {"help convert", "convert's options, examples and exit statuses"}}},
     {S::kOk, S::kUsage}},
};

// A status counts as documented when MeaningOf has words for it, so a new status needs its meaning
// before a row may use it.
constexpr bool IsListed(ExitStatus status) { return !MeaningOf(status).empty(); }

// Checks one row and stops at the first broken rule. It must stay usable in a constant expression,
// because the static_assert below depends on it.
constexpr bool EntryIsComplete(const CommandEntry& entry) {
  // Each row names its Add function in its second place (a row without one
  // does not compile); its address cannot be compared in a constant
  // expression once the sanitizers keep null checks.
  if (entry.summary.empty() || entry.arguments.empty()) return false;
  // Counts only the examples that are set; the array's size already limits them to three.
  size_t examples = 0;
  for (const Example& example : entry.examples) {
    if (example.line.empty()) continue;
    // An example has to begin with its own command's name, which catches a row copied from another
    // command: "report client.ret" under convert fails here.
    if (!example.line.starts_with(entry.name) || example.what.empty()) return false;
    ++examples;
  }
  if (examples < 2) return false;
  for (const ArgumentHelp& argument : entry.arguments) {
    if (argument.name.empty() || argument.text.empty()) return false;
    const bool option = argument.name.starts_with("--");
    // Only names that start with "--" may carry a value; a positional such as RETURN must leave it
    // empty.
    if (!option && !argument.value.empty()) return false;  // a positional is its own value
  }
  // Starting below zero lets the leading kOk, which is 0, pass the ascending test.
  int previous = -1;
  for (size_t i = 0; i < entry.statuses.size(); ++i) {
    const int status = StatusCode(entry.statuses[i]);
    // Only a zero after the first place ends the list. For help, places 0 and 1 hold kOk and
    // kUsage, and the loop stops at place 2.
    if (i > 0 && status == 0) break;  // the unused tail
    // The comparison is strict, so a status listed twice is refused just as one out of order is.
    if (status <= previous || !IsListed(entry.statuses[i])) return false;
    previous = status;
  }
  // The loop alone would accept an ascending list that starts above 0, so the leading kOk is
  // checked separately.
  return entry.statuses[0] == ExitStatus::kOk;
}

// Folds the whole table into the single constant that static_assert needs. The failure message is
// therefore the same for every row and does not name the one at fault.
constexpr bool AllEntriesAreComplete() {
  for (const CommandEntry& entry : kCommands) {
    if (!EntryIsComplete(entry)) return false;
  }
  return true;
}
// A new command is checked as soon as its row is added to kCommands; no other registration is
// needed for that.
static_assert(AllEntriesAreComplete(),
              "every command has a summary, words for each argument, two or "
              "three examples of itself and ascending, documented exit statuses starting with 0");

}  // namespace

// The span points at an array with static storage, so it stays valid for the whole run.
std::span<const CommandEntry> Commands() { return kCommands; }

// Compares the whole name, case included: "convert" is found, while "Convert" and "conv" give
// null. The pointer leads into the static table, so the caller neither frees it nor needs to copy
// the entry.
const CommandEntry* FindCommand(std::string_view name) {
  for (const CommandEntry& entry : kCommands) {
    if (entry.name == name) return &entry;
  }
  return nullptr;
}

// The result is a view into the entry passed in, which must outlive it. Entries from Commands() or
// FindCommand do; a temporary copy would not.
std::span<const ExitStatus> StatusesOf(const CommandEntry& command) {
  // Counting starts at 1 because the first place is the real kOk, and the next kOk begins the
  // tail. help's kOk and kUsage give 2, and a full array ends at its size.
  size_t count = 1;
  while (count < command.statuses.size() && command.statuses[count] != ExitStatus::kOk) ++count;
  return std::span<const ExitStatus>(command.statuses.data(), count);
}

}  // namespace lx::cli
