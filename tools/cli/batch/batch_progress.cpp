#include "batch_progress.h"

#include <cinttypes>
#include <iterator>

#include "printed_text.h"
#include "standard_streams.h"
#include "terminal.h"

namespace lx::cli {
namespace {

using Clock = std::chrono::steady_clock;

// A few redraws a second: readable, and no burden on a slow terminal.
constexpr auto kRedrawEvery = std::chrono::milliseconds(250);

constexpr std::string_view kHead = "lximport batch: ";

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

std::string BatchProgress::Line(std::optional<size_t> columns) const {
  const double seconds = Seconds();
  const double rate = seconds > 0 ? static_cast<double>(converted_) / seconds : 0;
  std::string left = "-";
  if (done_ == total_) {
    left = Duration(0);
  } else if (rate > 0) {
    left = Duration(static_cast<double>(total_ - done_) / rate);
  }
  const size_t percent = total_ == 0 ? 100 : done_ * 100 / total_;
  char count[64];
  std::snprintf(count, sizeof count, "%zu/%zu returns (%zu%%), ", done_, total_, percent);
  char pace[32];
  std::snprintf(pace, sizeof pace, ", %.1f/s", rate);
  // Counted as the summary counts those that need a person: all but the converted.
  const std::string person = std::to_string(needPerson_) + (needPerson_ == 1 ? " needs a person" : " need a person");
  const std::string elapsed = ", " + Duration(seconds) + " elapsed";
  const std::string head = std::string(kHead) + count + person;
  // Where the terminal is narrower than the whole line, the least needed
  // parts go first, so that the line never wraps (a wrapped line stays on
  // the screen at every redraw); the last column stays free, where some
  // terminals wrap at once.
  const std::string lines[] = {
      head + elapsed + ", " + left + " left" + pace,
      head + ", " + left + " left" + pace,
      head + ", " + left + " left",
      std::string(count) + person + ", " + left + " left",
  };
  if (!columns) return lines[0];
  const size_t room = *columns > 1 ? *columns - 1 : 1;
  for (const std::string& line : lines) {
    if (line.size() <= room) return line;
  }
  return lines[std::size(lines) - 1].substr(0, room);
}

void BatchProgress::Clear() {
  if (!drawn_) return;
  WriteWhole(out_, "\r\033[K");
  drawn_ = false;
}

void BatchProgress::Done(bool needsPerson) {
  ++converted_;
  if (needsPerson) ++needPerson_;
  Counted();
}

void BatchProgress::Skipped() { Counted(); }

void BatchProgress::Counted() {
  ++done_;
  if (display_ != ProgressDisplay::kTenths || total_ == 0) return;
  const size_t tenths = done_ * 10 / total_;
  if (tenths > tenthsShown_) {
    tenthsShown_ = tenths;
    Print(out_, "%s\n", Line(std::nullopt).c_str());
    std::fflush(out_);
  }
}

void BatchProgress::Tick() {
  if (display_ != ProgressDisplay::kRedrawn) return;
  const Clock::time_point now = Clock::now();
  if (drawn_ && now - drawnAt_ < kRedrawEvery) return;
  drawnAt_ = now;
  // Asked at each redraw: a terminal may be resized while the batch runs.
  Print(out_, "\r%s\033[K", Line(StandardErrorColumns()).c_str());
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
