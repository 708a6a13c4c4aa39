// The titles a preparer knows the source forms by, for the review page: one
// row for every form code the schedule names. A code whose form has no
// description of its own has no title and is shown by its code alone.
#pragma once

#include <span>
#include <string_view>

namespace lx::cli {

struct FormTitle {
  std::string_view code;
  std::string_view title;  // empty: shown by its code alone
  bool prefix = false;     // also titles the codes that begin with this one
};

// The row for the code (exactly, or by a prefix row), or null.
const FormTitle* FindFormTitle(std::string_view code);

// Every row, for checking the table against the schedule.
std::span<const FormTitle> FormTitles();

}  // namespace lx::cli
