// What the commands check of the paths they are given before anything is
// written: whether two paths name one file, so that no output replaces a
// file a command reads, and what is wrong with a return or an output path,
// which chooses the words for a failure the library reports only by a code.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "files.h"

namespace lx::cli {

// Whether the two paths name the same file: the same path, the same file
// through a symbolic or a hard link (its FileIdentity), or, for a file not
// yet made, the same name in the same folder.
bool SameFile(const std::string& a, const std::string& b);

// The identity of an existing file, the same through every link to it; none
// when nothing is there.
std::optional<FileIdentity> ExistingFileKey(const std::string& path);

// Why a return cannot be read, with its path: missing, a folder, not
// readable, or empty; none when it looks readable.
std::optional<std::string> ReturnPathProblem(const std::string& path);

// Below this much free space (FreeSpace), a file system is as good as full
// for an output return or a report (the sample's output is 23 KB, its review
// page 140 KB).
inline constexpr uint64_t kNearlyFullBytes = 1024 * 1024;

// The folder a path's last name is in ("." for a bare name).
std::string FolderOf(const std::string& path);

// Why an output cannot be written there, with the path: its folder is
// missing or cannot be written, or the path is a folder; none when it looks
// writable. What names the output in the words: "output", "report",
// "results file".
std::optional<std::string> OutputPathProblem(const std::string& path,
                                             std::string_view what = "output");

}  // namespace lx::cli
