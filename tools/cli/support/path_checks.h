// What the commands check of the paths they are given before anything is
// written: whether two paths name one file, so that no output replaces a
// file a command reads, and what is wrong with an output path, which chooses
// the words for a failure the library reports only by a code.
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

// Below this much free space (FreeSpace), a file system is as good as full
// for an output return or a report (the sample's output is 23 KB, its review
// page 140 KB).
inline constexpr uint64_t kNearlyFullBytes = 1024 * 1024;

// The folder a path's last name is in ("." for a bare name).
std::string FolderOf(const std::string& path);

// Whether an output may be written at a path: the one place every output of
// every command asks. An output never replaces what is not a regular file
// (a device, a FIFO, a socket, a name Windows keeps for a device, a link
// that leads nowhere), nor a file its user made read-only unless told to; a
// link is followed, so that its target is replaced and the link stays.
enum class OutputVerdict : uint8_t {
  kWritable,      // nothing there yet, or a regular file that may be replaced
  kNoFolder,      // its folder is missing, or may not be written into
  kFolder,        // the path is a folder
  kNotAFile,      // a device, a FIFO, a socket, or a device's name
  kDanglingLink,  // a link to nothing, which a new file would replace
  kReadOnly,      // a file that its mode or attribute keeps from being written
  kUnknown,       // the system would not say what is there
};

struct OutputDecision {
  OutputVerdict verdict = OutputVerdict::kWritable;
  std::string words;   // why not, with the path; empty when writable
  std::string place;   // the file to replace: the path, or the end of its links
  bool reservedName = false;  // refused for its name alone (Windows' device names)
  bool readOnly = false;      // place is a read-only file that the rules let be replaced

  bool writable() const { return verdict == OutputVerdict::kWritable; }
};

struct OutputRules {
  bool replaceReadOnly = false;  // batch --force, as cp -f
};

// What names the output in the words of a folder's problems: "output",
// "report", "results file", "page".
// knownFolder: a folder the caller has already found to exist and take new
// files (a batch that put an output there): an output there is not asked
// about its folder again, which on Windows costs a file made and removed.
OutputDecision DecideOutput(const std::string& path, OutputRules rules = {},
                            std::string_view what = "output", std::string_view knownFolder = {});

// DecideOutput's words when it refuses the path; none when it may be written.
std::optional<std::string> OutputPathProblem(const std::string& path,
                                             std::string_view what = "output");

// Whether any name on the path is one Windows keeps for a device (CON,
// NUL, AUX...), which can be neither read nor written as a file there.
bool HasDeviceName(const std::string& path);

// Removes what an earlier run left at an output path that this run does
// not replace: a regular file the user may change, never a link (nor what
// it leads to), a read-only file or anything that is not a file.
void RemoveStaleOutput(const std::string& path);

}  // namespace lx::cli
