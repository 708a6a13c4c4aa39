/*
 * Turns JSON text into a return description and back. Parsing builds the whole tree under limits
 * on depth and key length, then walks it from the root through the forms to their fields or raw
 * tables, checking keys, types and ranges on the way. The helpers report a problem by throwing
 * Bad, lists add the index of the item, and ParseDescription turns the result into its error text.
 * The flags are settled before the forms are read, because the layout flag goes into building a
 * form's tables. Formatting prefers named fields and falls back to the raw tables.
 */
#include "description_json.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <nlohmann/json.hpp>

#include "byte_text.h"
#include "named_fields.h"

namespace lx::cli {
namespace {

using Json = nlohmann::json;

// A description needs five levels and keys of a few letters. Deeper or longer
// input is refused as it is read, before the tree grows: the tree's nodes and
// the parser's stack are bounded by these, not by the 1 GiB of the file.
constexpr int kMaxDepth = 64;
// A key of exactly 4096 bytes passes and one of 4097 is refused, counted after the parser has
// decoded its escapes.
constexpr std::size_t kMaxKeyBytes = 4096;

// A description error: where it is and what was expected there.
struct Bad {
  // Grows on its way out: a message about a number gets "fields[2]: " in front from ParseForm, and
  // then "forms[0]: ", with the code if there is one, from ParseDescription.
  std::string what;
};

// For messages only: quotes inside the key are not escaped, so JSON output has to go through Text
// instead.
std::string Quoted(std::string_view key) { return "\"" + std::string(key) + "\""; }

// Makes a misspelt key an error instead of a setting silently ignored. Callers check with Object
// first, because items() also walks an array and would give its indexes as keys.
void OnlyKeys(const Json& object, std::initializer_list<std::string_view> keys) {
  for (const auto& item : object.items()) {
    bool known = false;
    for (const std::string_view key : keys) known = known || item.key() == key;
    if (!known) {
      std::string list;
      for (const std::string_view key : keys) list += (list.empty() ? "" : ", ") + Quoted(key);
      throw Bad{"unknown key " + Quoted(item.key()) + " (expected " + list + ")"};
    }
  }
}

const Json& Object(const Json& value, std::string_view what) {
  if (!value.is_object()) throw Bad{std::string(what) + " must be a JSON object"};
  return value;
}

// Hands back the reference it was given, so the check can stand inside a call's argument. The
// result lives only as long as the parsed tree.
const Json& Array(const Json& value, std::string_view what) {
  if (!value.is_array()) throw Bad{std::string(what) + " must be a JSON array"};
  return value;
}

// The numbers 0 and 1 are refused too; only JSON's own true and false pass.
bool Bool(const Json& value, std::string_view key) {
  if (!value.is_boolean()) throw Bad{Quoted(key) + " must be true or false"};
  return value.get<bool>();
}

// Integers only: the parser holds 3.0 as a floating-point value, so it is refused just like 3.5.
// The range must include zero, because the unsigned branch tests only the upper end and casts high
// to unsigned.
int64_t Whole(const Json& value, std::string_view key, int64_t low, int64_t high) {
  const std::string range =
      Quoted(key) + " must be a whole number from " + std::to_string(low) + " to " + std::to_string(high);
  // Parsed integers without a minus sign are held as unsigned. They are compared before the cast:
  // 65536 fails against a high of 65535, while 2^63 cast first would turn negative and pass a test
  // against high.
  if (value.is_number_unsigned()) {
    const auto n = value.get<uint64_t>();
    if (n > static_cast<uint64_t>(high)) throw Bad{range};
    return static_cast<int64_t>(n);
  }
  if (!value.is_number_integer()) throw Bad{range};
  const auto n = value.get<int64_t>();
  if (n < low || n > high) throw Bad{range};
  return n;
}

uint16_t Word(const Json& value, std::string_view key) {
  return static_cast<uint16_t>(Whole(value, key, 0, 0xFFFF));
}

int32_t Value32(const Json& value, std::string_view key) {
  return static_cast<int32_t>(Whole(value, key, std::numeric_limits<int32_t>::min(),
                                    std::numeric_limits<int32_t>::max()));
}

// A byte string: code points 0 to 255 only; noZero for what a file ends at a
// zero byte (codes and texts).
std::string Bytes(const Json& value, std::string_view key, bool noZero) {
  if (!value.is_string()) throw Bad{Quoted(key) + " must be a string"};
  const std::optional<std::string> bytes = Utf8ToBytes(value.get_ref<const std::string&>());
  // A character up to U+00FF becomes one byte: U+00E9, two bytes in UTF-8, is stored as the single
  // byte 0xE9. Text does the reverse when a description is written.
  if (!bytes) {
    throw Bad{Quoted(key) + " holds a character above U+00FF; each character stands for one byte"};
  }
  if (noZero && bytes->find('\0') != std::string::npos) {
    throw Bad{Quoted(key) + " holds U+0000, which a return file cannot store here"};
  }
  return *bytes;
}

NamedField ParseField(const Json& value) {
  Object(value, "a field");
  OnlyKeys(value, {"name", "copy", "number", "text", "flag"});
  if (!value.contains("name")) throw Bad{"a field needs a \"name\""};
  NamedField field;
  field.name = Bytes(value["name"], "name", false);
  if (value.contains("copy")) field.copy = Word(value["copy"], "copy");
  // Counts the value keys present, not the values set: "number": 5 together with "flag": false
  // makes 2 and is refused, although the cleared flag stores nothing. A field with a name alone
  // makes 0 and is accepted.
  int kinds = 0;
  if (value.contains("number")) {
    field.kind = NamedField::Kind::kNumber;
    field.number = Value32(value["number"], "number");
    ++kinds;
  }
  if (value.contains("text")) {
    field.kind = NamedField::Kind::kText;
    field.text = Bytes(value["text"], "text", true);
    ++kinds;
  }
  if (value.contains("flag")) {
    // A ticked box holds the value 1; a cleared one holds nothing.
    if (Bool(value["flag"], "flag")) {
      field.kind = NamedField::Kind::kNumber;
      field.number = 1;
    }
    ++kinds;
  }
  if (kinds > 1) throw Bad{"a field has at most one of \"number\", \"text\" and \"flag\""};
  return field;
}

// Keeps the list's order and any repeated names as they stand; only the single entries are
// checked.
std::vector<std::pair<std::string, uint16_t>> ParseNames(const Json& value) {
  std::vector<std::pair<std::string, uint16_t>> names;
  for (size_t i = 0; i < value.size(); ++i) {
    const Json& pair = value[i];
    const std::string where = "names[" + std::to_string(i) + "]: ";
    try {
      // The size is checked before pair[0] and pair[1] are read, because the const operator[] of
      // nlohmann's arrays has no bounds check.
      if (!pair.is_array() || pair.size() != 2) throw Bad{"must be [name, field number]"};
      std::string name = Bytes(pair[0], "name", false);
      if (name.size() > kFieldNameBytes) throw Bad{"the name is longer than 8 characters"};
      names.emplace_back(std::move(name), Word(pair[1], "field number"));
    } catch (const Bad& bad) {
      throw Bad{where + bad.what};
    }
  }
  return names;
}

std::vector<ValueEntryDescription> ParseValues(const Json& value) {
  std::vector<ValueEntryDescription> values;
  for (size_t i = 0; i < value.size(); ++i) {
    const Json& item = value[i];
    try {
      Object(item, "an entry");
      OnlyKeys(item, {"field", "copy", "value", "flags", "used"});
      // Has to come before the reads below: looking up a missing key with operator[] on a const
      // object is undefined in nlohmann. Keys that may be absent are tested one by one, and the
      // entry then keeps its default.
      if (!item.contains("field") || !item.contains("value")) {
        throw Bad{"an entry needs \"field\" and \"value\""};
      }
      ValueEntryDescription entry;
      entry.field = Word(item["field"], "field");
      entry.value = Value32(item["value"], "value");
      if (item.contains("copy")) entry.copy = Word(item["copy"], "copy");
      // Whole has already limited the number to 0 through 255, so the cast loses nothing.
      if (item.contains("flags")) entry.flags = static_cast<uint8_t>(Whole(item["flags"], "flags", 0, 255));
      if (item.contains("used")) entry.used = Bool(item["used"], "used");
      values.push_back(entry);
    } catch (const Bad& bad) {
      throw Bad{"values[" + std::to_string(i) + "]: " + bad.what};
    }
  }
  return values;
}

// Ids are only checked to fit 16 bits; their order and any repeats are kept.
std::vector<std::pair<uint16_t, std::string>> ParseTexts(const Json& value) {
  std::vector<std::pair<uint16_t, std::string>> texts;
  for (size_t i = 0; i < value.size(); ++i) {
    const Json& pair = value[i];
    try {
      if (!pair.is_array() || pair.size() != 2) throw Bad{"must be [text id, text]"};
      const uint16_t id = Word(pair[0], "text id");
      texts.emplace_back(id, Bytes(pair[1], "text", true));
    } catch (const Bad& bad) {
      throw Bad{"texts[" + std::to_string(i) + "]: " + bad.what};
    }
  }
  return texts;
}

// Accepts a form in one of two shapes, named fields or raw tables. The layout flag matters only
// for named fields, whose tables BuildNamedTables makes; raw tables are stored as given.
FormDescription ParseForm(const Json& value, bool layout) {
  Object(value, "a form");
  OnlyKeys(value, {"code", "fields", "names", "values", "texts"});
  if (!value.contains("code")) throw Bad{"a form needs a \"code\""};
  FormDescription form;
  form.code = Bytes(value["code"], "code", true);
  // Presence counts here, not content: a form with just "names": null is a raw form without
  // tables.
  const bool raw = value.contains("names") || value.contains("values") || value.contains("texts");
  if (value.contains("fields")) {
    if (raw) {
      throw Bad{"a form has either \"fields\" or the raw tables \"names\", \"values\" and "
                "\"texts\", not both"};
    }
    const Json& list = Array(value["fields"], "\"fields\"");
    std::vector<NamedField> fields;
    for (size_t i = 0; i < list.size(); ++i) {
      try {
        fields.push_back(ParseField(list[i]));
      } catch (const Bad& bad) {
        throw Bad{"fields[" + std::to_string(i) + "]: " + bad.what};
      }
    }
    std::string error;
    if (!BuildNamedTables(fields, layout, form, error)) throw Bad{error};
    return form;
  }
  if (!raw) throw Bad{"a form needs \"fields\", or the raw tables \"names\", \"values\" and \"texts\""};
  // A null leaves the table unset, while [] sets a table without entries. AppendList writes the
  // two differently as well, so the distinction survives writing and reading back.
  if (value.contains("names") && !value["names"].is_null()) {
    form.names = ParseNames(Array(value["names"], "\"names\""));
  }
  if (value.contains("values") && !value["values"].is_null()) {
    form.values = ParseValues(Array(value["values"], "\"values\""));
  }
  if (value.contains("texts") && !value["texts"].is_null()) {
    form.texts = ParseTexts(Array(value["texts"], "\"texts\""));
  }
  return form;
}

// nlohmann's message without its own prefix: "line 3, column 5: ..." for a
// syntax error, "number overflow parsing '1e999'" for a number out of range.
std::string JsonReason(const std::string& what) {
  // Tried first because a syntax error's message carries the bracketed prefix too; cutting only
  // that would leave "parse error at" in front of the position.
  const std::string_view marker = "parse error at ";
  if (const size_t at = what.find(marker); at != std::string::npos) return what.substr(at + marker.size());
  if (what.starts_with("[json.exception.")) {
    if (const size_t end = what.find("] "); end != std::string::npos) return what.substr(end + 2);
  }
  return what;
}

// One leaf value in one line.
std::string Leaf(const Json& value) { return value.dump(-1, ' ', false); }

// The conversion to UTF-8 comes first because dump throws on a string that is not valid UTF-8.
// dump then adds the quotes and escapes.
std::string Text(std::string_view bytes) { return Leaf(Json(BytesToUtf8(bytes))); }

void AppendFields(std::string& out, const std::vector<NamedField>& fields) {
  out += "      \"fields\": [";
  for (size_t i = 0; i < fields.size(); ++i) {
    const NamedField& field = fields[i];
    // The comma goes in front of each item but the first, so none follows the last, which JSON
    // would not allow.
    out += i == 0 ? "\n" : ",\n";
    out += "        {\"name\": " + Text(field.name);
    if (field.copy != 0) out += ", \"copy\": " + std::to_string(field.copy);
    switch (field.kind) {
      case NamedField::Kind::kNameOnly: break;
      // A ticked box was stored as the number 1, so it is written back as "number": 1 and not as a
      // flag.
      case NamedField::Kind::kNumber: out += ", \"number\": " + std::to_string(field.number); break;
      case NamedField::Kind::kText: out += ", \"text\": " + Text(field.text); break;
    }
    out += "}";
  }
  out += fields.empty() ? "]" : "\n      ]";
}

// Appends what render returns unchanged, so render must give one complete JSON value with its
// texts already escaped.
template <typename Item, typename Render>
void AppendList(std::string& out, std::string_view key, const std::optional<std::vector<Item>>& list,
                Render render) {
  out += "      \"" + std::string(key) + "\": ";
  if (!list) {
    out += "null";
    return;
  }
  out += "[";
  for (size_t i = 0; i < list->size(); ++i) {
    out += i == 0 ? "\n        " : ",\n        ";
    out += render((*list)[i]);
  }
  out += list->empty() ? "]" : "\n      ]";
}

// Writes the three keys even for unset tables: their presence is what makes ParseForm take the
// form as raw.
void AppendRaw(std::string& out, const FormDescription& form) {
  AppendList(out, "names", form.names, [](const std::pair<std::string, uint16_t>& name) {
    return "[" + Text(name.first) + ", " + std::to_string(name.second) + "]";
  });
  out += ",\n";
  AppendList(out, "values", form.values, [](const ValueEntryDescription& entry) {
    return "{\"field\": " + std::to_string(entry.field) + ", \"copy\": " + std::to_string(entry.copy) +
           ", \"value\": " + std::to_string(entry.value) + ", \"flags\": " +
           std::to_string(entry.flags) + ", \"used\": " + (entry.used ? "true" : "false") + "}";
  });
  out += ",\n";
  AppendList(out, "texts", form.texts, [](const std::pair<uint16_t, std::string>& text) {
    return "[" + std::to_string(text.first) + ", " + Text(text.second) + "]";
  });
}

}  // namespace

// Stops at the first problem and then returns nothing, not even the forms already read; error
// holds the reason.
std::optional<ReturnDescription> ParseDescription(std::string_view text, const DataFlags& forced,
                                                  std::string& error) {
  // The callback sees each object or array as it opens, with the number of
  // those it is inside (0 for the root), and each key as read.
  const auto bounds = [](int depth, Json::parse_event_t event, Json& parsed) {
    const bool opens = event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start;
    // The root opens at depth 0, so 64 nested levels pass and the 65th, opening at depth 64, is
    // refused. Throwing ends the parse at once, whereas returning false would only drop the value
    // and read on.
    if (opens && depth >= kMaxDepth) {
      throw Bad{"JSON nested deeper than " + std::to_string(kMaxDepth) + " levels"};
    }
    if (event == Json::parse_event_t::key && parsed.get_ref<const std::string&>().size() > kMaxKeyBytes) {
      throw Bad{"a key longer than " + std::to_string(kMaxKeyBytes) + " bytes"};
    }
    return true;
  };
  Json root;
  try {
    root = Json::parse(text, bounds);
  } catch (const Json::exception& e) {
    // A syntax error, or a number no double holds (out_of_range).
    error = "not valid JSON: " + JsonReason(e.what());
    return std::nullopt;
  } catch (const Bad& bad) {
    error = bad.what;
    return std::nullopt;
  }
  ReturnDescription description;
  std::string where;
  try {
    Object(root, "the description");
    OnlyKeys(root, {"order", "layout", "swapped", "forms"});
    if (root.contains("order")) description.flags.order = Bool(root["order"], "order");
    if (root.contains("layout")) description.flags.layout = Bool(root["layout"], "layout");
    if (root.contains("swapped")) description.flags.swapped = Bool(root["swapped"], "swapped");
    // A forced flag can only switch a flag on: false in the file with true forced gives true, and
    // true in the file stays true. This has to precede the loop over the forms, which passes the
    // layout flag on.
    description.flags.order = description.flags.order || forced.order;
    description.flags.layout = description.flags.layout || forced.layout;
    description.flags.swapped = description.flags.swapped || forced.swapped;
    if (!root.contains("forms")) throw Bad{"the description needs \"forms\""};
    const Json& forms = Array(root["forms"], "\"forms\"");
    for (size_t i = 0; i < forms.size(); ++i) {
      where = "forms[" + std::to_string(i) + "]";
      // ParseForm has not checked this form yet, so its code goes into the location only if it
      // really is a string; otherwise the index stands alone.
      const Json& form = forms[i];
      if (form.is_object() && form.contains("code") && form["code"].is_string()) {
        where += " (" + form["code"].get<std::string>() + ")";
      }
      where += ": ";
      description.forms.push_back(ParseForm(form, description.flags.layout));
    }
  } catch (const Bad& bad) {
    // The location is still empty when the problem lies in the root's own keys, so the message
    // then stands without a prefix.
    error = where + bad.what;
    return std::nullopt;
  }
  return description;
}

// The text is put together by hand, which keeps the keys in the order written here; a Json object
// would sort them by name.
std::string FormatDescription(const ReturnDescription& description) {
  const DataFlags& flags = description.flags;
  std::string out = "{\n";
  out += std::string("  \"order\": ") + (flags.order ? "true" : "false") + ",\n";
  out += std::string("  \"layout\": ") + (flags.layout ? "true" : "false") + ",\n";
  out += std::string("  \"swapped\": ") + (flags.swapped ? "true" : "false") + ",\n";
  out += "  \"forms\": [";
  for (size_t i = 0; i < description.forms.size(); ++i) {
    const FormDescription& form = description.forms[i];
    out += i == 0 ? "\n" : ",\n";
    out += "    {\n      \"code\": " + Text(form.code) + ",\n";
    // Only one of the two shapes is written for a form, because ParseForm refuses a form that has
    // both.
    if (const auto fields = RecoverNamedFields(form, flags.layout)) {
      AppendFields(out, *fields);
    } else {
      AppendRaw(out, form);
    }
    out += "\n    }";
  }
  out += description.forms.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return out;
}

}  // namespace lx::cli
