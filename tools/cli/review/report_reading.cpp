/*
 * Reads a review report without assuming its shape: absent or mistyped parts come back as null, an
 * empty array or no number, so callers can chain lookups without checking each step. Member is the
 * base for the array lookup, the status test and the counting; it returns a reference, either into
 * the report or to a shared null. Statuses are matched to their row in kStatuses, and a row's
 * position there is also its slot in the counts.
 */
#include "report_reading.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "conversion_summary.h"
#include "review_html.h"

namespace lx::cli {

using nlohmann::json;

namespace review_page {

// The result may refer into the object passed, so that object must outlive it; a temporary would
// leave it dangling.
const json& Member(const json& object, const char* key) {
  static const json kAbsent;
  if (!object.is_object()) return kAbsent;
  const auto found = object.find(key);
  return found == object.end() ? kAbsent : *found;
}

const json& Items(const json& object, const char* key) {
  static const json kNone = json::array();
  const json& items = Member(object, key);
  return items.is_array() ? items : kNone;
}

std::optional<int64_t> Integer(const json& value) {
  // Checked first because the JSON library also counts an unsigned number as an integer, and one
  // above the signed maximum would come out negative.
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  return std::nullopt;
}

// A value as a person reads it: a string as itself, a number in its shortest
// exact form (as the reference library writes numbers), nothing for null or
// an absent key, anything else as its JSON text.
std::string Shown(const json& value) {
  switch (value.type()) {
    case json::value_t::string: return value.get_ref<const std::string&>();
    case json::value_t::number_unsigned: return std::to_string(value.get<uint64_t>());
    case json::value_t::number_integer: return std::to_string(value.get<int64_t>());
    case json::value_t::number_float: {
      const double number = value.get<double>();
      if (std::isnan(number)) return "NaN";
      if (std::isinf(number)) return number > 0 ? "Infinity" : "-Infinity";
      char buffer[32];
      // to_chars writes no terminating null, so the string ends at result.ptr; the shortest form
      // of a double needs at most 24 characters.
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
      return std::string(buffer, result.ptr);
    }
    case json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case json::value_t::null:
    case json::value_t::discarded: return "";
    // Without the replace handler, dump would throw on text that is not valid UTF-8.
    default: return value.dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

bool IsTrue(const json& value) { return value.is_boolean() && value.get<bool>(); }

bool IsString(const json& value, std::string_view text) {
  return value.is_string() && value.get_ref<const std::string&>() == text;
}

std::string Plural(size_t count, const char* one, const char* many) {
  return std::to_string(count) + " " + (count == 1 ? one : many);
}

const StatusRow* FindStatus(const json& status) {
  if (!status.is_string()) return nullptr;
  for (const StatusRow& row : kStatuses)
    if (status.get_ref<const std::string&>() == row.status) return &row;
  return nullptr;
}

// Row addresses are compared, so an unknown status, whose row is null, does not match.
bool IsNotCarried(const json& value) { return FindStatus(Member(value, "status")) == &kStatuses[kNotRead]; }

Counts CountValues(const json& report) {
  Counts counts;
  for (const json& source : Items(report, "sources")) {
    for (const json& value : Items(source, "values")) {
      ++counts.values;
      // A status outside the table still counts among the values, so the slots can add up to less
      // than the total.
      if (const StatusRow* status = FindStatus(Member(value, "status")))
        ++counts.byStatus[static_cast<size_t>(status - kStatuses.data())];
      if (!IsNotCarried(value)) continue;
      // Together these two counts equal the slot of kNotRead.
      ++(NothingToEnter(value) ? counts.nothingToEnter : counts.toRetype);
    }
  }
  return counts;
}

}  // namespace review_page

bool NothingToEnter(const json& value) {
  using review_page::Member;
  const json& name = Member(value, "name");
  return NothingToEnter(name.is_string() ? std::optional<std::string>(name.get<std::string>()) : std::nullopt,
                        review_page::Integer(Member(value, "value")), Member(value, "namedText").is_string());
}

}  // namespace lx::cli
