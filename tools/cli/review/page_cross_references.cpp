/*
 * Turns the JSON review report into lookup tables that join source values to the writes made from
 * them. IndexReport goes through the sources, then the targets, giving each value and write an id
 * built from its position; FindWrite then answers from those tables alone. Entries without the
 * integers that make up their key are left out, but they still take up a position.
 */
#include "page_cross_references.h"

#include "report_reading.h"

namespace lx::cli::review_page {
namespace {

using nlohmann::json;

std::string SourceLabel(const json& source) {
  std::string label = Shown(Member(source, "code"));
  const json& instance = Member(source, "instance");
  if (!instance.is_null()) label += " #" + Shown(instance);
  return label;
}

std::string TargetLabel(const json& target) { return "host form " + Shown(Member(target, "form")); }

}  // namespace

std::string TargetDetail(const json& target) {
  const json& parent = Member(target, "parent");
  if (parent.is_object())
    return "under form " + Shown(Member(parent, "form")) + " copy " + Shown(Member(parent, "copy"));
  return "arg " + Shown(Member(target, "arg"));
}

// Made from positions in the report's arrays, not from its index or entry numbers: the value at
// position 5 of the source at position 2 is "s2-v5". Anything that writes these ids must count the
// same way.
std::string ValueId(size_t source, size_t value) {
  return "s" + std::to_string(source) + "-v" + std::to_string(value);
}

std::string WriteId(size_t target, size_t write) {
  return "t" + std::to_string(target) + "-w" + std::to_string(write);
}

CrossReferences IndexReport(const json& report) {
  CrossReferences refs;
  const json& sources = Items(report, "sources");
  for (size_t s = 0; s < sources.size(); ++s) {
    const std::optional<int64_t> index = Integer(Member(sources[s], "index"));
    if (!index) continue;
    const std::string form = SourceLabel(sources[s]);
    const json& values = Items(sources[s], "values");
    for (size_t v = 0; v < values.size(); ++v) {
      const std::optional<int64_t> entry = Integer(Member(values[v], "entry"));
      if (!entry) continue;
      const json& name = Member(values[v], "name");
      ValueRef ref{ValueId(s, v), form, Shown(Member(sources[s], "code")), Shown(name)};
      ref.label += name.is_null() ? " field " + Shown(Member(values[v], "field")) : " " + ref.name;
      refs.values.emplace(EntryKey{*index, *entry}, std::move(ref));
    }
  }
  const json& targets = Items(report, "targets");
  for (size_t t = 0; t < targets.size(); ++t) {
    // Added for every target, with or without an index, so that targetLabels[t] stays in step with
    // position t.
    refs.targetLabels.push_back(TargetLabel(targets[t]));
    if (const std::optional<int64_t> index = Integer(Member(targets[t], "index")))
      refs.targetPositions.emplace(*index, t);
    const json& writes = Items(targets[t], "writes");
    for (size_t w = 0; w < writes.size(); ++w) {
      const std::optional<int64_t> line = Integer(Member(writes[w], "line"));
      const std::optional<int64_t> copy = Integer(Member(writes[w], "copy"));
      if (!line || !copy) continue;
      WriteRef ref{WriteId(t, w), IsTrue(Member(writes[w], "otherInstance")), {}};
      for (const json& from : Items(writes[w], "sources")) {
        const std::optional<int64_t> source = Integer(Member(from, "source"));
        const std::optional<int64_t> entry = Integer(Member(from, "entry"));
        if (source && entry) ref.sources.emplace_back(*source, *entry);
      }
      // One line and copy can be written several times; the writes are kept in report order. The
      // key holds the target's position t, not its index, which targetPositions translates.
      refs.writes[LineKey{t, *line, *copy}].push_back(std::move(ref));
    }
  }
  return refs;
}

// Prefers the write that names this value among its sources, and otherwise falls back to the first
// write of that line and copy. Null means the line and copy have no write. The pointer is into
// refs, which must outlive it unchanged.
const WriteRef* FindWrite(const CrossReferences& refs, size_t target, int64_t line, int64_t copy,
                          const EntryKey& value) {
  const auto found = refs.writes.find(LineKey{target, line, copy});
  if (found == refs.writes.end()) return nullptr;
  for (const WriteRef& write : found->second)
    for (const EntryKey& source : write.sources)
      if (source == value) return &write;
  // There is a first one: IndexReport creates a list only to add a write to it.
  return &found->second.front();
}

}  // namespace lx::cli::review_page
