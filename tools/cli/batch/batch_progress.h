// How far a batch is, on standard error: on a terminal that can redraw, one
// line redrawn a few times a second (returns done of total and the share that
// is, those that need a person, the time elapsed and left, returns converted
// per second), fitted to the terminal's width; in a log a plain line at each
// tenth of the work instead. Returns skipped by --resume count as done
// but not in the rate, which would otherwise promise a pace no conversion
// keeps. Other lines
// (a failed return's message) go between without garbling it.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace lx::cli {

// How the line is shown: redrawn in place (a terminal that can), a line at
// each tenth (a log, or a terminal that cannot redraw), or not at all (-q).
enum class ProgressDisplay : uint8_t { kRedrawn, kTenths, kNone };

class BatchProgress {
 public:
  BatchProgress(std::FILE* out, ProgressDisplay display, size_t total);

  // A return converted by this batch, or one that needs a person: converted
  // in part, failed, or not converted at all.
  void Done(bool needsPerson);
  // A return skipped: done, at no cost.
  void Skipped();
  // Redraws the line when it is due.
  void Tick();
  // One line of its own, "lximport batch: " before it.
  void Note(std::string_view line);
  // Clears the progress line for good.
  void Finish();

  double Seconds() const;

 private:
  // The line, "lximport batch: " first, in no more than columns less one
  // (shortened as it must be); whole when the width is not known.
  std::string Line(std::optional<size_t> columns) const;
  void Clear();
  void Counted();

  std::FILE* out_;
  ProgressDisplay display_;
  size_t total_;
  size_t done_ = 0;
  size_t converted_ = 0;  // done by a conversion, not skipped
  size_t needPerson_ = 0;
  size_t tenthsShown_ = 0;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point drawnAt_;
};

}  // namespace lx::cli
