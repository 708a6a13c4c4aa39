// Whether a batch may use the results file it is given: the record of a
// migration is gone on with (--resume) or started anew (--force) only when
// asked, never emptied unasked, and a file that holds anything else is never
// taken for one.
#pragma once

#include <optional>
#include <string>

namespace lx::cli {

// Why the batch may not write its results at path, as a refusal's words;
// none when nothing is there, the file is empty, or it is an earlier batch's
// results file and resume or force says what to do with it. What is not a
// regular file is left to the check of every output.
std::optional<std::string> ResultsFileProblem(const std::string& path, bool resume, bool force);

}  // namespace lx::cli
