#include "inspect_report.h"

#include <nlohmann/json.hpp>

#include "byte_text.h"
#include "path_json.h"
#include "printed_text.h"
#include "text_table.h"

namespace lx::cli {
namespace {

using Json = nlohmann::ordered_json;

// The length is passed because the magic is a fixed array of bytes: no terminator is needed, and a
// zero byte inside it is kept.
std::string MagicText(const ContainerInfo& info) {
  return std::string(reinterpret_cast<const char*>(info.magic), sizeof info.magic);
}

// The order of the tests matters: a container that was not read says nothing about the password,
// and wrongPassword counts only when the return did not open. Both renderings use these words, so
// a change here also changes the JSON verdict.
const char* PasswordVerdict(const OpenedReturn& opened, bool passwordGiven) {
  if (!opened.containerRead) return "not tried";
  if (opened.opened) {
    if (!opened.container.isProtected) {
      return passwordGiven ? "not needed; convert refuses a password for an unprotected return"
                           : "not needed";
    }
    return "accepted";
  }
  if (opened.wrongPassword) return passwordGiven ? "wrong password" : "needed: the return is protected";
  return "the body cannot be read";
}

// A dash means that the form has no such table; a table without entries prints 0.
std::string Count(const std::optional<int32_t>& count) {
  return count ? std::to_string(*count) : "-";
}

// The JSON counterpart of Count: null for no table, 0 for an empty one.
Json CountJson(const std::optional<int32_t>& count) { return count ? Json(*count) : Json(nullptr); }

// Two digits at least, so 1 gives 0x01; four characters and the terminator fit the buffer for any
// byte.
std::string Hex8(uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// Needs fieldsCode to be set, since it is dereferenced even when no form matched.
void PrintFields(std::FILE* out, const InspectReport& report) {
  if (report.fields.empty()) {
    Print(out, "No form with the code %s.\n", BytesForDisplay(*report.fieldsCode).c_str());
    return;
  }
  for (const FormFields& instance : report.fields) {
    Print(out, "%s, instance %d:\n", BytesForDisplay(*report.fieldsCode).c_str(),
                 static_cast<int>(instance.instance));
    TextTable table({"name", "field>", "copy>", "value>", "flag", "used", "text"});
    for (const FieldFacts& field : instance.fields) {
      // A name without a value entry holds only defaults in its other members, so dashes keep them
      // from being read as a real copy 0 or value 0.
      if (!field.hasEntry) {
        table.Add({BytesForDisplay(field.name), std::to_string(field.field), "-", "-", "-", "-", ""});
        continue;
      }
      // The quotes tell an empty text, shown as a pair of quotes, from a value that names no text,
      // shown as nothing.
      table.Add({BytesForDisplay(field.name), std::to_string(field.field), std::to_string(field.copy),
                 std::to_string(field.value), Hex8(field.flags), field.used ? "yes" : "no",
                 field.text ? "\"" + BytesForDisplay(*field.text) + "\"" : ""});
    }
    table.Print(out, 2);
  }
}

// The damage, then what the format leaves out, one line each.
void PrintLosses(std::FILE* out, const std::vector<ReturnLoss>& losses) {
  for (const bool damage : {true, false}) {
    bool first = true;
    for (const ReturnLoss& loss : losses) {
      if (loss.damage() != damage || (damage && loss.kind == LossKind::kUnreadable)) continue;
      if (first) Print(out, damage ? "\nDamage:\n" : "\nLeft out by the format:\n");
      first = false;
      Print(out, "  %s\n", loss.words.c_str());
    }
  }
}

Json LossesJson(const std::vector<ReturnLoss>& losses, bool damage) {
  Json list = Json::array();
  for (const ReturnLoss& loss : losses) {
    if (loss.damage() != damage) continue;
    Json entry;
    entry["kind"] = KindName(loss.kind);
    entry["form"] = loss.form ? Json{{"index", loss.form->position},
                                     {"code", BytesToUtf8(loss.form->code)},
                                     {"instance", loss.form->instance}}
                              : Json(nullptr);
    entry["table"] = loss.table ? Json(TableName(*loss.table)) : Json(nullptr);
    if (loss.method) entry["method"] = *loss.method;
    entry["message"] = loss.words;
    list.push_back(entry);
  }
  return list;
}

}  // namespace

void PrintInspectText(std::FILE* out, const InspectReport& report) {
  const OpenedReturn& opened = *report.opened;
  const ContainerInfo& info = opened.container;
  Print(out, "Return file %s\n", report.path.c_str());
  TextTable facts({"", ""});
  if (info.magicRead) {
    facts.Add({"magic", BytesForDisplay(MagicText(info)) +
                            (info.magicKnown ? (info.swapped ? " (the other byte order)" : " (plain byte order)")
                                             : " (unknown)")});
  }
  if (!opened.containerRead) {
    facts.Add({"container", std::string("unreadable: ") + (info.problem != nullptr ? info.problem : "")});
  }
  if (info.headerRead) {
    facts.Add({"protected", info.isProtected ? "yes" : "no"});
    facts.Add({"file size", std::to_string(info.fileSize) + " bytes"});
    facts.Add({"body size", std::to_string(info.bodySize) + " bytes (" + std::to_string(info.wholeBlocks) +
                                " cipher blocks, " + std::to_string(info.plainTail) + " plain bytes)"});
  }
  facts.Add({"password", PasswordVerdict(opened, report.passwordGiven)});
  if (opened.opened) {
    std::string verdict = "passed";
    if (!opened.headChecked) verdict = "failed " + opened.HeadFailure();
    facts.Add({"head check", verdict});
    if (opened.head.signatureRead) {
      facts.Add({"signature",
                 BytesForDisplay(std::string(reinterpret_cast<const char*>(opened.head.signature),
                                             sizeof opened.head.signature))});
    }
  }
  if (opened.headChecked) {
    facts.Add({"OrderFlag", opened.flags.order ? "set" : "clear"});
    facts.Add({"LayoutFlag", opened.flags.layout ? "set" : "clear"});
    facts.Add({"SwappedMagicFlag", opened.flags.swapped ? "set" : "clear"});
    std::string tree = opened.parsed ? "parsed"
                                     : "failed after " + std::to_string(opened.forms.count()) +
                                           " forms (listed below)";
    if (opened.parsed && AnyDamage(opened.losses)) tree = "parsed, but the return is damaged (below)";
    facts.Add({"record tree", tree});
  }
  facts.Print(out, 0);
  if (!opened.headChecked) return;
  PrintLosses(out, opened.losses);

  Print(out, "\nForms (%d, in file order):\n", static_cast<int>(report.forms.size()));
  TextTable forms({"#>", "code", "instance>", "names>", "values>", "texts>", "parent copy>", "F8829 copy>"});
  for (size_t i = 0; i < report.forms.size(); ++i) {
    const FormFacts& form = report.forms[i];
    forms.Add({std::to_string(i + 1), BytesForDisplay(form.code), std::to_string(form.instance),
               Count(form.names),
               form.values ? std::to_string(form.usedValues) : "-", Count(form.texts),
               std::to_string(form.parentCopy), std::to_string(form.f8829Copy)});
  }
  forms.Print(out, 2);
  if (report.fieldsCode) {
    Print(out, "\n");
    PrintFields(out, report);
  }
}

std::string InspectJson(const InspectReport& report) {
  const OpenedReturn& opened = *report.opened;
  const ContainerInfo& info = opened.container;
  Json root;
  PutPath(root, "file", report.path);
  Json container;
  container["readable"] = opened.containerRead;
  container["problem"] = info.problem != nullptr ? Json(info.problem) : Json(nullptr);
  container["magic"] = info.magicRead ? Json(BytesToUtf8(MagicText(info))) : Json(nullptr);
  container["byteOrder"] = info.magicKnown ? Json(info.swapped ? "swapped" : "plain") : Json(nullptr);
  container["protected"] = info.headerRead ? Json(info.isProtected) : Json(nullptr);
  container["fileSize"] = info.fileSize;
  container["bodySize"] = info.bodySize;
  container["cipherBlocks"] = info.wholeBlocks;
  container["plainTail"] = info.plainTail;
  root["container"] = container;
  Json opening;
  opening["passwordGiven"] = report.passwordGiven;
  opening["opened"] = opened.opened;
  opening["wrongPassword"] = opened.wrongPassword;
  opening["verdict"] = PasswordVerdict(opened, report.passwordGiven);
  root["opening"] = opening;
  Json head;
  head["passed"] = opened.headChecked;
  head["reason"] = opened.opened && !opened.headChecked && opened.head.reason != nullptr
                       ? Json(opened.head.reason)
                       : Json(nullptr);
  const bool failedInside = opened.opened && !opened.headChecked;
  head["offset"] = failedInside ? Json(opened.head.offset) : Json(nullptr);
  head["byte"] = failedInside && opened.head.offset < opened.file.size
                     ? Json(opened.file.body[opened.head.offset])
                     : Json(nullptr);
  head["signature"] =
      opened.head.signatureRead
          ? Json(BytesToUtf8(std::string(reinterpret_cast<const char*>(opened.head.signature),
                                         sizeof opened.head.signature)))
          : Json(nullptr);
  root["headCheck"] = head;
  if (opened.headChecked) {
    root["flags"] = {{"order", opened.flags.order},
                     {"layout", opened.flags.layout},
                     {"swapped", opened.flags.swapped}};
    root["records"] = {{"parsed", opened.parsed},
                       {"forms", opened.forms.count()},
                       {"damage", LossesJson(opened.losses, true)},
                       {"information", LossesJson(opened.losses, false)}};
  } else {
    root["flags"] = nullptr;
    root["records"] = nullptr;
  }
  Json forms = Json::array();
  for (const FormFacts& form : report.forms) {
    forms.push_back({{"code", BytesToUtf8(form.code)},
                     {"instance", form.instance},
                     {"names", CountJson(form.names)},
                     {"values", form.values ? Json(form.usedValues) : Json(nullptr)},
                     {"valueSlots", CountJson(form.values)},
                     {"texts", CountJson(form.texts)},
                     {"parentCopy", form.parentCopy},
                     {"f8829Copy", form.f8829Copy}});
  }
  root["forms"] = forms;
  if (report.fieldsCode) {
    Json instances = Json::array();
    for (const FormFields& instance : report.fields) {
      Json fields = Json::array();
      for (const FieldFacts& field : instance.fields) {
        Json item;
        item["name"] = BytesToUtf8(field.name);
        item["field"] = field.field;
        if (field.hasEntry) {
          item["copy"] = field.copy;
          item["value"] = field.value;
          item["flags"] = field.flags;
          item["used"] = field.used;
          item["text"] = field.text ? Json(BytesToUtf8(*field.text)) : Json(nullptr);
        }
        fields.push_back(item);
      }
      instances.push_back({{"code", BytesToUtf8(*report.fieldsCode)},
                           {"instance", instance.instance},
                           {"fields", fields}});
    }
    root["fields"] = instances;
  }
  return root.dump(2, ' ', false) + "\n";
}

}  // namespace lx::cli
