// Seeds of the CLI's parsers, made by the CLI's own code: descriptions as
// unpack prints them (forms by name and raw, every flag combination), the
// frames `lximport batch` and its workers exchange, passwords and results
// files, and returns for the review target.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lx::seeds {

struct Seed {
  std::string name;
  std::vector<uint8_t> bytes;
};

// Descriptions of returns of the schedule's forms, of raw tables and of none.
std::vector<Seed> DescriptionSeeds(const std::vector<std::string>& codes);

// What unpack prints for an unprotected return file, or nullopt when the
// file does not open and parse whole.
std::optional<std::string> UnpackedDescription(const char* path);

// A request and a reply frame, an empty one, and two frames in one stream.
std::vector<Seed> FrameSeeds();

// Passwords files as an office writes them: returns, folders and the default,
// by relative path and as given, accented keys and passwords; each one read
// whole by the batch's parser.
std::vector<Seed> PasswordSeeds();

// Results files as `lximport batch` writes them (its line writer) over the
// results target's tree: every status, a file's lines repeated with skips,
// a path of no file, a path that is not UTF-8, a last line torn or zeroed.
std::vector<Seed> ResultsSeeds();

// Returns described in the review target's input: the schedule's forms with
// the fields their converters read, in every flag combination, and with
// texts, codes and field names that hold markup, references, quotes, control
// characters and bytes Windows-1252 leaves undefined.
std::vector<Seed> ReviewSeeds(const std::vector<std::string>& codes);

}  // namespace lx::seeds
