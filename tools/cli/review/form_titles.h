// The titles a preparer knows the source forms by, for the review page: one
// row for every form code the schedule or a converter names. A form the
// schedule only selects is titled by its form number; the code is always
// shown small beside the title.
#pragma once

#include <span>
#include <string_view>

namespace lx::cli {

struct FormTitle {
  std::string_view code;
  std::string_view title;
  bool prefix = false;     // also titles the codes that begin with this one
};

// The row for the code (exactly, or by a prefix row), or null.
const FormTitle* FindFormTitle(std::string_view code);

// Every row, for checking the table against the schedule.
std::span<const FormTitle> FormTitles();

}  // namespace lx::cli
