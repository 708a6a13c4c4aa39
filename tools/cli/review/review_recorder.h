// The conversion review's record of one conversion: the provenance observer
// that listens to the run and what it gathered, namely every in-use value
// entry of every form of the store with its status, the target forms begun
// with each write as the host received it and the entries behind it, and
// how the schedule ended.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "conversion_summary.h"
#include "schedule_stop.h"

namespace lx::cli {

// Stronger statuses win: a written entry may also have been consulted.
enum class ValueStatus : uint8_t { kNotRead, kSelection, kConsulted, kWritten };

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
  // Per entry of the value table: its ValueStatus, or kNotInUse.
  std::vector<uint8_t> statusAt;
  static constexpr uint8_t kNotInUse = 0xFF;

  ValueStatus StatusOf(const ReviewedValue& value) const {
    return static_cast<ValueStatus>(statusAt[value.entry]);
  }
};

// Adds an entry's ValueStatus to the totals, and whether, not carried, it has
// nothing to enter; an entry not in use adds nothing.
void AddToTotals(ValueTotals& totals, uint8_t status, bool nothingToEnter);

// One source entry behind a write.
struct EntrySource {
  int32_t source = 0;
  uint32_t entry = 0;
  bool otherInstance = false;  // from triples an earlier selection left
  bool kept = false;           // through a value kept for a later converter

  bool operator==(const EntrySource& other) const {
    return source == other.source && entry == other.entry;
  }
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
class ReviewRecorder : public ScheduleStop {
 public:
  bool FollowsValues() const override { return true; }

  void StoreLoaded(const FormList& forms, DataFlags flags) override;
  void Selected(const SourceForm& form) override;
  void CopyNumberRead(const SourceForm& form, uint32_t entry) override;
  void EntryRead(const SourceForm& form, uint32_t entry, const std::string* text) override;
  void WriterBegins() override;
  void WriterEnds() override;
  void Kept(const void* holder, int32_t item) override;
  void KeptUsed(const void* holder, int32_t item) override;
  void RowStarts(int32_t row) override;
  void BeginForm(int32_t form, int32_t arg, int32_t result) override;
  void BeginChildForm(int32_t form, int32_t parentForm, int32_t parentCopy,
                      int32_t result) override;
  void EndForm(int32_t result) override;
  void WriteNum(int32_t line, double value, int32_t copy, int32_t result) override;
  void WriteStr(int32_t line, std::string_view text, int32_t copy, int32_t result) override;

  const std::vector<ReviewedSource>& sources() const { return sources_; }
  const std::vector<ReviewedTarget>& targets() const { return targets_; }
  // Whether the row selected at least one instance.
  bool RowSelected(int32_t row) const;
  ValueTotals Totals() const;

 private:
  // The source of a form of the store and whether the entry is in use; false
  // for a form outside the store or an entry not in use.
  bool Known(const SourceForm& form, uint32_t entry, int32_t* source);
  void Raise(int32_t source, uint32_t entry, ValueStatus status);
  // The value of a known entry.
  ReviewedValue& ValueAt(int32_t source, uint32_t entry);
  void Write(ReviewedWrite write, int32_t result);

  std::vector<ReviewedSource> sources_;
  std::unordered_map<const SourceForm*, int32_t> sourceOf_;
  // The form looked up last and its source: most lookups are of one form.
  const SourceForm* lastForm_ = nullptr;
  int32_t lastSource_ = -1;
  std::vector<ReviewedTarget> targets_;
  std::optional<size_t> openTarget_;

  const SourceForm* selected_ = nullptr;
  int32_t row_ = 0;
  std::optional<int32_t> rowSelection_;  // the source the current row selected last
  std::vector<int32_t> rowsSelecting_;   // rows that selected at least one instance

  int writerDepth_ = 0;
  std::vector<EntrySource> writerEntries_;  // the lookups of the writer being run
  std::vector<EntrySource> pending_;        // the converter's own lookups since the last write
  std::map<std::pair<const void*, int32_t>, std::vector<EntrySource>> kept_;
};

}  // namespace lx::cli
