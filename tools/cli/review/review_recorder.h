// The conversion review's record of one conversion: the provenance observer
// that listens to the run and what it gathered, namely every in-use value
// entry of every form of the store with its status, the target forms begun
// with each write as the host received it and the entries behind it, and
// how the schedule ended. The statuses are the value statuses' own
// (value_statuses.h); the recorder adds what the review shows of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "conversion_summary.h"
#include "value_statuses.h"

namespace lx::cli {

struct WriteTarget {
  int32_t target;  // index into the targets
  int32_t line;
  int32_t copy;
};

struct ReviewedValue {
  uint32_t entry = 0;  // position in the value table, counting every entry
  uint32_t field = 0;
  int32_t copy = 0;
  int32_t value = 0;
  uint32_t flags = 0;               // the entry's flag byte
  std::optional<std::string> name;  // bytes, trailing spaces dropped
  std::optional<std::string> text;  // as a text reader found it
  // The text of the form's own newest pool that the value names, found as a
  // text reader would find it had this form been selected alone.
  std::optional<std::string> namedText;
  // Stored as a text reference is (the id in one half, 0 in the other), but
  // the form's newest pool has no text with that id: the text may be lost.
  bool textMissing = false;
  std::vector<WriteTarget> targets;
};

struct ReviewedSource {
  std::string code;
  int32_t instance = 1;  // among the forms of its code, from 1
  CodeUse taken = CodeUse::kNotScheduled;
  // Every in-use entry, in entry order.
  std::vector<ReviewedValue> values;
  std::vector<int32_t> valueAt;  // entry -> index into values; -1 for an entry not in use
};

struct ReviewedWrite {
  int32_t line = 0;
  int32_t copy = 0;
  bool isText = false;
  std::string text;  // bytes as the host received them
  double number = 0.0;
  std::vector<EntrySource> sources;
  bool accepted = true;
};

struct ReviewedTarget {
  int32_t form = 0;
  int32_t arg = 0;
  std::optional<std::pair<int32_t, int32_t>> parent;  // form and copy of a child form
  bool ended = false;
  std::vector<ReviewedWrite> writes;
  int32_t row = 0;   // the schedule row that began it
  std::string code;  // the source code it was written for
};

// Where the schedule stopped comes from ScheduleStop, as for a conversion
// without a review.
class ReviewRecorder final : public ValueStatuses {
 public:
  void StoreLoaded(const FormList& forms, DataFlags flags) override;
  void Selected(const SourceForm& form) override;
  void EntryRead(const SourceForm& form, uint32_t entry, const std::string* text) override;
  void RowStarts(int32_t row) override;
  void BeginForm(int32_t form, int32_t arg, int32_t result) override;
  void BeginChildForm(int32_t form, int32_t parentForm, int32_t parentCopy,
                      int32_t result) override;
  void EndForm(int32_t result) override;
  void WriteNum(int32_t line, double value, int32_t copy, int32_t result) override;
  void WriteStr(int32_t line, std::string_view text, int32_t copy, int32_t result) override;

  const std::vector<ReviewedSource>& sources() const { return sources_; }
  const std::vector<ReviewedTarget>& targets() const { return targets_; }
  // The status of a value of the source (its index in sources()).
  ValueStatus StatusOf(size_t source, const ReviewedValue& value) const {
    return ValueStatuses::StatusOf(static_cast<int32_t>(source), value.entry);
  }
  // Whether the row selected at least one instance.
  bool RowSelected(int32_t row) const;

 private:
  // The value of an entry in use.
  ReviewedValue& ValueAt(int32_t source, uint32_t entry);
  void Write(ReviewedWrite write, int32_t result);

  std::vector<ReviewedSource> sources_;
  std::vector<ReviewedTarget> targets_;
  std::optional<size_t> openTarget_;

  int32_t row_ = 0;
  std::optional<int32_t> rowSelection_;  // the source the current row selected last
  std::vector<int32_t> rowsSelecting_;   // rows that selected at least one instance
};

}  // namespace lx::cli
