// The review page's writer: the pages' writer with the table cells and rows
// the review's sections are made of, and the names of forms and fields as
// every section shows them.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "page_writer.h"

namespace lx::cli::review_page {

class ReviewPage : public PageWriter {
 public:
  // A cell with the label that small screens show beside its content.
  void OpenCell(const char* label, const char* cellClass = nullptr);
  void Cell(const char* label, const std::string& text, const char* cellClass = nullptr);
  // A link to an element of the page.
  void LinkTo(const std::string& id, const std::string& text) { Link("#" + id, text); }
  void Small(const std::string& text);
  // A row the filter box can hide: key holds the words it is found by;
  // value names the value it shows, so that the count is of values.
  void OpenRow(const std::string& key, const std::string& rowClass, const std::string& id = {},
               const std::string& value = {});
};

// The class of a value's row, by its status.
std::string StatusClass(const nlohmann::json& value);

// The words a row is found by: its form's code and title, the field, the
// status both as the page says it and as the report does.
std::string ValueKey(const nlohmann::json& source, const nlohmann::json& value);

// The form as a preparer knows it: its title and instance, the code small
// beside it; a code without a title stands alone.
void WriteFormName(ReviewPage& page, const nlohmann::json& source);

// A form's code as a preparer reads it: its title, the code small beside it.
void WriteCodeNamed(ReviewPage& page, const std::string& code);

// The field by its name, with the form's line beside a name that gives one.
void WriteField(ReviewPage& page, const nlohmann::json& value);

}  // namespace lx::cli::review_page
