// The conversion's provenance observer: told of every lookup and the value
// entry it stopped at, of every schedule row and host call, and of the values
// kept for later converters, so that a tool can say where each written line
// came from and which values of the return were never read.
//
// Optional, like the trace hook, but absent by default: the context holds a
// null pointer unless a tool passes one in, and every call site tests it
// first, so a conversion without an observer does the same work as before.
// Nothing secret reaches it: it sees only the return's own values.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/data_flags.h"
#include "decode/entry_observer.h"
#include "decode/form_list.h"

namespace lx {

class ProvenanceObserver : public EntryObserver {
 public:
  // False for an observer that follows only the schedule (the store loaded,
  // the rows and their failures): the conversion then tells it nothing else,
  // and spares the second search behind every lookup.
  virtual bool FollowsValues() const { return true; }

  // A lookup of the selected form stopped at this entry; `text` is the text
  // a text reader found for it, if any.
  virtual void EntryRead(const SourceForm& /*form*/, uint32_t /*entry*/,
                         const std::string* /*text*/) {}
  // A field writer begins and ends: the lookups between them are the write's
  // own; lookups outside a writer are the converter's own reasoning and are
  // carried by its next write.
  virtual void WriterBegins() {}
  virtual void WriterEnds() {}
  // The lookups since the last write or keep now stand behind a value kept in
  // the context (item tells apart the entries of one holder, such as the
  // assets of the F8829AssetList); using it carries them into the next write.
  virtual void Kept(const void* /*holder*/, int32_t /*item*/) {}
  virtual void KeptUsed(const void* /*holder*/, int32_t /*item*/) {}

  // The return data was loaded into the store (as far as it could be): the
  // forms stay where they are until the conversion ends.
  virtual void StoreLoaded(const FormList& /*forms*/, DataFlags /*flags*/) {}
  // The schedule: row numbers count from 1 in the schedule's order.
  virtual void RowStarts(int32_t /*row*/) {}
  virtual void RowFailed(int32_t /*row*/) {}

  // Host calls, each with the host's result.
  virtual void BeginForm(int32_t /*form*/, int32_t /*arg*/, int32_t /*result*/) {}
  virtual void BeginChildForm(int32_t /*form*/, int32_t /*parentForm*/, int32_t /*parentCopy*/,
                              int32_t /*result*/) {}
  virtual void EndForm(int32_t /*result*/) {}
  virtual void WriteNum(int32_t /*line*/, double /*value*/, int32_t /*copy*/,
                        int32_t /*result*/) {}
  virtual void WriteStr(int32_t /*line*/, std::string_view /*text*/, int32_t /*copy*/,
                        int32_t /*result*/) {}
};

}  // namespace lx
