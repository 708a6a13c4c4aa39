// Reading a review report as the page does, without trusting its shape: a
// key that is missing or of another type reads as absent, and every value
// can be shown as text. Also the statuses the report gives its values, as
// the page words them, and the page's counts of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace lx::cli::review_page {

// The member of an object, or null for a missing key or a non-object.
const nlohmann::json& Member(const nlohmann::json& object, const char* key);
// The array member of an object, or an empty array.
const nlohmann::json& Items(const nlohmann::json& object, const char* key);
// A whole number that fits in 64 signed bits.
std::optional<int64_t> Integer(const nlohmann::json& value);
// A value as a person reads it: a string as itself, a number in its shortest
// exact form, nothing for null, anything else as its JSON text.
std::string Shown(const nlohmann::json& value);
bool IsTrue(const nlohmann::json& value);
bool IsString(const nlohmann::json& value, std::string_view text);
// "1 form", "2 forms".
std::string Plural(size_t count, const char* one, const char* many);

struct StatusRow {
  const char* status;
  const char* rowClass;
  const char* words;    // what the page calls it
  const char* meaning;  // the totals' explanation
};

inline constexpr std::array<StatusRow, 4> kStatuses = {{
    {"notRead", "st-notRead", "not carried", "no converter read them"},
    {"written", "st-written", "written", "carried into the host's return"},
    {"consulted", "st-consulted", "looked at, not written", "read, but no line carries them"},
    {"selection", "st-selection", "used only to number forms", "read only to number child forms"},
}};

// The worklist is made of the values of this status.
inline constexpr size_t kNotRead = 0;
static_assert(std::string_view(kStatuses[kNotRead].status) == "notRead");

// The row of a status the report names; nullptr for any other text, which
// then gets no class of its own.
const StatusRow* FindStatus(const nlohmann::json& status);
bool IsNotCarried(const nlohmann::json& value);

// The page's counts, made from the values it lists.
struct Counts {
  size_t values = 0;
  std::array<size_t, kStatuses.size()> byStatus{};
  size_t toRetype = 0;
  size_t nothingToEnter = 0;
};

Counts CountValues(const nlohmann::json& report);

}  // namespace lx::cli::review_page
