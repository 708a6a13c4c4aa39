/*
 * Derives each return's output and report path under OUTDIR and bases every check and change on
 * those two paths. Before conversion, the const checks look for clashes with what the batch reads
 * and for files already there, while RefuseHarmfulOutputs asks whether each path can be written at
 * all. Afterwards Place moves staged files to their targets, and the two Remove methods clear what
 * earlier runs left. A file's wholeName must be settled first, as it changes both paths.
 * RefuseHarmfulOutputs and Place share takingFolder_ without a lock, so calls on one object must
 * not overlap.
 */
#include "batch_outputs.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "atomic_file.h"
#include "batch_results.h"
#include "path_checks.h"
#include "paths.h"

namespace lx::cli {

namespace fs = std::filesystem;

// With OUTDIR "out", the relative path "a/b.txt" and suffix ".json" give "out/a/b.json"; with "."
// just "a/b.json", and with "/" no second slash is added. outdir_ must not be empty, since back()
// reads its last character.
std::string BatchOutputs::InOutdir(const BatchFile& file, std::string_view suffix) const {
  return outdir_ == "." ? OutputName(file, suffix)
                        : outdir_ + (outdir_.back() == '/' ? "" : "/") + OutputName(file, suffix);
}

// reports() is asked first because ReportPath is empty without reports, and an empty path names no
// file to look for.
bool BatchOutputs::AnyWritten(const BatchFile& file) const {
  return EntryExists(OutputPath(file)) || (reports() && EntryExists(ReportPath(file)));
}

bool BatchOutputs::AllWritten(const BatchFile& file) const {
  return EntryExists(OutputPath(file)) && (!reports() || EntryExists(ReportPath(file)));
}

bool BatchOutputs::RefuseOverwritingInputs(const BatchTree& tree, const BatchSideFiles& side,
                                           std::string& error) const {
  // Identities rather than path texts are compared, so an output that reaches a return through a
  // link or another spelling is still caught. A return without a key is left out of the set.
  std::set<FileIdentity> inputs;
  for (const BatchFile& file : tree.files) {
    if (!file.isReturn()) continue;
    if (const std::optional<FileIdentity> key = ExistingFileKey(tree.PathOf(file))) inputs.insert(*key);
  }
  // A path with no existing file has no key and so cannot be an input: writing there replaces
  // nothing.
  const auto isInput = [&inputs](const std::string& path) {
    const std::optional<FileIdentity> key = ExistingFileKey(path);
    return key && inputs.count(*key) != 0;
  };
  for (const BatchFile& file : tree.files) {
    if (!file.isReturn()) continue;
    for (const std::string& written : {OutputPath(file), ReportPath(file)}) {
      if (written.empty() || !isInput(written)) continue;
      error = written + " would be written over a return of this batch; nothing was converted. "
                        "Choose an OUTDIR outside the INPUTs";
      return false;
    }
  }
  // The results file and the overview page, each against what the batch reads.
  const std::vector<std::pair<std::string, std::string>> written = {
      {"the results file ", side.results}, {"the overview ", side.overview}};
  for (const auto& [what, path] : written) {
    if (path.empty()) continue;
    if (isInput(path)) {
      error = what + path + " is a return of this batch; nothing was converted";
      return false;
    }
    if (!side.passwords.empty() && SameFile(path, side.passwords)) {
      error = what + path + " is the passwords file; nothing was converted";
      return false;
    }
  }
  // Both are written by the batch, so under one name the later would replace the earlier.
  if (!side.overview.empty() && !side.results.empty() && SameFile(side.overview, side.results)) {
    error = "the overview " + side.overview + " is the results file; nothing was converted";
    return false;
  }
  return true;
}

bool BatchOutputs::RefuseHarmfulOutputs(const BatchTree& tree, std::vector<std::string>& badNames,
                                        std::string& error) {
  // One slot per file of the tree, returns or not, so that badNames shares the tree's indexes.
  badNames.assign(tree.files.size(), {});
  for (size_t i = 0; i < tree.files.size(); ++i) {
    const BatchFile& file = tree.files[i];
    if (!file.isReturn()) continue;
    // Tested on the return's own name before its outputs: such a file cannot even be read, so it
    // fails alone and the batch goes on.
    if (HasDeviceName(file.relative)) {
      badNames[i] = "not converted: its name is one Windows keeps for a device (CON, NUL, AUX, PRN, COM1..., "
                    "LPT1..., also with an extension), which can be neither read nor written as a file; rename it";
      continue;
    }
    for (const std::string& written : {OutputPath(file), ReportPath(file)}) {
      if (written.empty()) continue;
      // takingFolder_ carries the folder of the last writable output into the next decision, as
      // neighbouring returns mostly share one.
      const OutputDecision decision = DecideOutput(written, {force_}, "output", takingFolder_);
      if (decision.writable()) takingFolder_ = FolderOf(decision.place);
      // Folders under OUTDIR are made as the returns come.
      if (decision.writable() || decision.verdict == OutputVerdict::kNoFolder) continue;
      // A reserved name costs only this return, and its report needs no look after that. Any other
      // verdict refuses the whole batch at the first such path.
      if (decision.reservedName) {
        badNames[i] = "not converted: its output " + decision.words;
        break;
      }
      error = decision.words + "; nothing was converted";
      return false;
    }
  }
  return true;
}

std::optional<std::string> BatchOutputs::ExistingOutputs(const BatchTree& tree,
                                                         const std::vector<size_t>& chosen) const {
  size_t existing = 0;
  std::string first;
  for (const size_t i : chosen) {
    const BatchFile& file = tree.files[i];
    if (!file.isReturn() || !AnyWritten(file)) continue;
    // Counts returns, not files: one with both output and report adds one. Three such returns read
    // as the first path "and 2 other outputs". The report is named only where the output itself is
    // missing.
    if (existing++ == 0) first = EntryExists(OutputPath(file)) ? OutputPath(file) : ReportPath(file);
  }
  if (existing == 0) return std::nullopt;
  const size_t others = existing - 1;
  return ShownPath(first) + " already exists" +
         (others > 0 ? " (and " + std::to_string(others) + (others == 1 ? " other output)" : " other outputs)")
                     : std::string()) +
         "; nothing was converted. --resume goes on from an earlier batch, --force overwrites every output";
}

std::map<size_t, bool> BatchOutputs::EarlierNames(const BatchTree& tree, const ResultsFile& results) const {
  std::map<size_t, bool> names;
  for (size_t i = 0; i < tree.files.size(); ++i) {
    // A copy, so that trying both names leaves the tree's own wholeName alone.
    BatchFile file = tree.files[i];
    if (!file.isReturn()) continue;
    const std::optional<std::string> output = results.EarlierOutput(i);
    if (!output) continue;
    const std::string recorded = NameKey(AbsolutePathText(*output));
    // Where both forms give the recorded path, the whole name stands, being tried last. Where
    // neither does, the file gets no entry and NameOutputs is free to name it.
    for (const bool whole : {false, true}) {
      file.wholeName = whole;
      if (NameKey(AbsolutePathText(OutputPath(file))) == recorded) names[i] = whole;
    }
  }
  return names;
}

// False with why untouched means there was nothing to place; false with why set means a finished
// file was lost to a failure. On failure the staged file is removed, so nothing is left behind in
// the staging folder.
bool BatchOutputs::Place(const std::string& staged, const std::string& target, std::string* why) {
  if (!EntryExists(staged)) {
    RemoveStaleOutput(target);
    return false;
  }
  // Returns come folder by folder: make each folder once.
  std::string folder = PathText(FileSystemPath(target).parent_path());
  if (folder != madeFolder_) {
    std::string reason;
    if (!MakeFolders(folder, reason)) {
      if (why != nullptr) *why = "cannot make the folder " + ShownPath(folder) + ": " + reason;
      RemoveFile(staged);
      return false;
    }
    // Noted only after success, so a folder that could not be made is tried again for the next
    // file.
    madeFolder_ = std::move(folder);
  }
  std::string error;
  if (!PutFileInPlace(staged, target, {force_}, error, takingFolder_)) {
    if (why != nullptr) *why = error;
    RemoveFile(staged);
    return false;
  }
  takingFolder_ = FolderOf(target);
  return true;
}

void BatchOutputs::RemoveStale(const BatchFile& file) const {
  RemoveStaleOutput(OutputPath(file));
  if (reports()) RemoveStaleOutput(ReportPath(file));
}

void BatchOutputs::RemoveEarlier(const BatchFile& file) const {
  RemoveFile(OutputPath(file));
  if (reports()) RemoveFile(ReportPath(file));
}

}  // namespace lx::cli
