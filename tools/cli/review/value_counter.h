// The statuses of a return's values, counted from the conversion that writes
// the output: what a batch's results line carries as the return's totals when
// no review is written. It follows the same lookups, writes and kept values
// as the review's recorder and gives each in-use value entry the same status,
// but keeps one byte per entry and, for the lookups not yet carried into a
// write, only their places: no names, texts, sources or targets.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "conversion_summary.h"
#include "schedule_stop.h"

namespace lx::cli {

class ValueCounter : public ScheduleStop {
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

  // Named as the review report names them.
  ValueTotals Totals() const;

 private:
  // A form of the store and where its entries' statuses begin in statuses_.
  struct FormEntries {
    const SourceForm* form;
    uint32_t first;
    uint32_t count;
  };
  static constexpr uint32_t kNowhere = UINT32_MAX;

  // The place of the form's entry in statuses_, or kNowhere for a form outside
  // the store or an entry past its value table.
  uint32_t PlaceOf(const SourceForm& form, uint32_t entry);
  void Raise(uint32_t place, uint8_t status);
  void Carry(int32_t result);

  // Every entry of every form's newest value table, form after form: its
  // ValueStatus, or the mark of an entry not in use, which no status raises.
  std::vector<uint8_t> statuses_;
  std::vector<bool> nothingToEnter_;  // per place: had it not been carried, nothing to enter
  std::vector<FormEntries> forms_;  // by the form's address
  const FormEntries* lastForm_ = nullptr;  // most lookups are of the form looked up last

  bool formOpen_ = false;  // the host took the form begun last, which takes the writes
  int writerDepth_ = 0;
  std::vector<uint32_t> writerReads_;  // places the writer being run looked up
  std::vector<uint32_t> pending_;      // the converter's own lookups since the last write
  std::map<std::pair<const void*, int32_t>, std::vector<uint32_t>> kept_;
};

}  // namespace lx::cli
