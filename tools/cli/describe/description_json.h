// The description JSON of lximport pack and unpack: a return's flags and its
// forms in file order. A form is given either by name, as a list of fields
// (see named_fields.h), or raw, as its three tables exactly as a file holds
// them, so that any file can be described and written again. Byte strings
// are JSON strings whose code points 0 to 255 are the bytes (byte_text.h).
//
//   {"order": false, "layout": false, "swapped": false,
//    "forms": [
//      {"code": "FW2", "fields": [{"name": "WAGES", "number": 5120000},
//                                 {"name": "EIN", "text": "36-4179255"},
//                                 {"name": "STATEST", "copy": 1, "text": "IL"}]},
//      {"code": "F4835", "names": [["HCOPYNUM", 41451]],
//       "values": [{"field": 41451, "copy": 0, "value": 1, "flags": 1, "used": true}],
//       "texts": null}]}
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "writer/return_description.h"

namespace lx::cli {

// The description in the text, or nullopt with one line in error naming the
// place (form, field, key) and what was expected there. A flag set in forced
// is set whatever the text says; forms by name are laid out for the result.
std::optional<ReturnDescription> ParseDescription(std::string_view json, const DataFlags& forced,
                                                  std::string& error);

// The JSON text of a description: each form by name when pack would make its
// tables again exactly from the fields, raw otherwise.
std::string FormatDescription(const ReturnDescription& description);

}  // namespace lx::cli
