// The statuses of a return's values: the one set of rules that decides, from
// the lookups, writes and kept values of the conversion that writes the
// output, whether each in-use value entry was written, consulted, read only
// to select an instance, or not read at all. A batch's results line counts
// them as they are (value_counter.h); the review's recorder adds its detail
// on top (review_recorder.h), through the lookups these rules carry into
// each write.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "conversion_summary.h"
#include "schedule_stop.h"

namespace lx::cli {

// Stronger statuses win: a written entry may also have been consulted.
enum class ValueStatus : uint8_t { kNotRead, kSelection, kConsulted, kWritten };

// One source entry looked up, as it stands behind a write.
struct EntrySource {
  int32_t source = 0;  // the form's place in the store, in file order
  uint32_t entry = 0;
  bool otherInstance = false;  // from triples an earlier selection left
  bool kept = false;           // through a value kept for a later converter

  bool operator==(const EntrySource& other) const {
    return source == other.source && entry == other.entry;
  }
};

// Adds a lookup to a list that holds each entry once, in the order first
// looked up; a repeated entry keeps every way it was reached.
void AddOnce(std::vector<EntrySource>& to, const EntrySource& source);

class ValueStatuses : public ScheduleStop {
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

  // Whether the entry of the source (in file order) is in use; its status if so.
  bool InUse(int32_t source, uint32_t entry) const;
  ValueStatus StatusOf(int32_t source, uint32_t entry) const;
  // Named as the review report names them.
  ValueTotals Totals() const;

 protected:
  // The source of a form of the store, or -1 for a form outside it.
  int32_t SourceOf(const SourceForm& form);
  // A lookup: the source of the looked up entry, or -1 for a form outside
  // the store or an entry not in use, which no status counts.
  int32_t Read(const SourceForm& form, uint32_t entry);
  // What the next write carries, before Carry: the lookups of the writer
  // being run, then the converter's own since the last write, each as often
  // as it was looked up.
  const std::vector<EntrySource>& writerLookups() const { return writerReads_; }
  const std::vector<EntrySource>& pendingLookups() const { return pending_; }
  // A write with the host's result: the host took it when it had a form open
  // and accepted it, and then its lookups are written.
  bool Carry(int32_t result);

 private:
  // A form of the store: where its entries' statuses begin in statuses_.
  struct FormEntries {
    const SourceForm* form;
    uint32_t first;
    uint32_t count;
    int32_t source;
  };

  void Raise(const EntrySource& lookup, ValueStatus status);
  void Open(int32_t result) { formOpen_ = result != 0; }  // a refused form takes no writes

  // Every entry of every form's newest value table, form after form: its
  // ValueStatus, or the mark of an entry not in use, which no status raises.
  std::vector<uint8_t> statuses_;
  std::vector<bool> nothingToEnter_;  // per place: had it not been carried, nothing to enter
  std::vector<uint32_t> firstOf_;     // per source: where its statuses begin
  std::vector<FormEntries> forms_;    // by the form's address
  const FormEntries* lastForm_ = nullptr;  // most lookups are of the form looked up last
  const SourceForm* selected_ = nullptr;

  bool formOpen_ = false;  // the host took the form begun last, which takes the writes
  int writerDepth_ = 0;
  std::vector<EntrySource> writerReads_;
  std::vector<EntrySource> pending_;
  std::map<std::pair<const void*, int32_t>, std::vector<EntrySource>> kept_;
};

}  // namespace lx::cli
