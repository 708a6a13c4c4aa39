/*
 * Counts finished returns and turns the counts into a status line with an estimate of the time
 * left. Done and Skipped both go through Counted, which prints in the kTenths display, while Tick
 * draws in the kRedrawn one. drawn_ says whether a redrawn line is on the terminal, so Note and
 * Finish clear it before anything else is written.
 */
#include "batch_progress.h"

#include <cinttypes>

#include "printed_text.h"
#include "standard_streams.h"

namespace lx::cli {
namespace {

using Clock = std::chrono::steady_clock;

// A few redraws a second: readable, and no burden on a slow terminal.
constexpr auto kRedrawEvery = std::chrono::milliseconds(250);

std::string Duration(double seconds) {
  // Rounded before it is split, so 59.6 seconds gives 1:00 and not 0:60.
  const auto whole = static_cast<int64_t>(seconds + 0.5);
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%" PRId64 ":%02d:%02d", whole / 3600,
                  static_cast<int>(whole / 60 % 60), static_cast<int>(whole % 60));
  } else {
    std::snprintf(text, sizeof text, "%d:%02d", static_cast<int>(whole / 60), static_cast<int>(whole % 60));
  }
  return text;
}

}  // namespace

BatchProgress::BatchProgress(std::FILE* out, ProgressDisplay display, size_t total)
    : out_(out), display_(display), total_(total), start_(Clock::now()), drawnAt_(start_) {}

double BatchProgress::Seconds() const {
  return std::chrono::duration<double>(Clock::now() - start_).count();
}

std::string BatchProgress::Line() const {
  const double seconds = Seconds();
  const double rate = seconds > 0 ? static_cast<double>(converted_) / seconds : 0;
  // Stays "-" until a first conversion gives a rate; skips alone give none.
  std::string left = "-";
  if (done_ == total_) {
    left = Duration(0);
  } else if (rate > 0) {
    left = Duration(static_cast<double>(total_ - done_) / rate);
  }
  // Rounds down, so 199 of 200 shows 99%.
  const size_t percent = total_ == 0 ? 100 : done_ * 100 / total_;
  char text[200];
  std::snprintf(text, sizeof text, "%zu/%zu returns (%zu%%), %zu failed, %s elapsed, %s left, %.1f/s", done_,
                total_, percent, failed_, Duration(seconds).c_str(), left.c_str(), rate);
  return text;
}

void BatchProgress::Clear() {
  if (!drawn_) return;
  WriteWhole(out_, "\r\033[K");
  drawn_ = false;
}

void BatchProgress::Done(bool failed) {
  ++converted_;
  if (failed) ++failed_;
  Counted();
}

void BatchProgress::Skipped() { Counted(); }

void BatchProgress::Counted() {
  ++done_;
  if (display_ != ProgressDisplay::kTenths || total_ == 0) return;
  // In a small batch one return can pass several tenths and still prints one line: 1 of 3 goes
  // straight to 3.
  const size_t tenths = done_ * 10 / total_;
  if (tenths > tenthsShown_) {
    tenthsShown_ = tenths;
    Print(out_, "lximport batch: %s\n", Line().c_str());
    std::fflush(out_);
  }
}

void BatchProgress::Tick() {
  if (display_ != ProgressDisplay::kRedrawn) return;
  const Clock::time_point now = Clock::now();
  // With no line drawn, at the start or after a Note, this draws at once.
  if (drawn_ && now - drawnAt_ < kRedrawEvery) return;
  drawnAt_ = now;
  Print(out_, "\rlximport batch: %s\033[K", Line().c_str());
  std::fflush(out_);
  drawn_ = true;
}

// Prints in every display mode, kNone included.
void BatchProgress::Note(std::string_view line) {
  Clear();
  Print(out_, "lximport batch: %.*s\n", static_cast<int>(line.size()), line.data());
  std::fflush(out_);
}

void BatchProgress::Finish() {
  Clear();
  std::fflush(out_);
}

}  // namespace lx::cli
