// The two renderings of `lximport inspect`: a report for people and JSON.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "inspection.h"
#include "opened_return.h"

namespace lx::cli {

struct InspectReport {
  std::string path;
  const OpenedReturn* opened = nullptr;
  bool passwordGiven = false;
  std::vector<FormFacts> forms;
  std::optional<std::string> fieldsCode;  // --form
  std::vector<FormFields> fields;
};

void PrintInspectText(std::FILE* out, const InspectReport& report);
std::string InspectJson(const InspectReport& report);

}  // namespace lx::cli
