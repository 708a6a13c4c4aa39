/*
 * Writes the cells, rows and names that the review's sections share, and makes the words the
 * filter searches. Fixed markup goes out through Raw, while text from the report goes through Text
 * or Attribute; keeping the two apart is what keeps the report's text from becoming markup. Forms
 * and statuses are looked up in tables that may have no entry for them, and each caller here has a
 * fallback for that case. The row attributes written here are what the page's script reads to
 * filter and count.
 */
#include "review_page_writer.h"

#include <string_view>

#include "form_titles.h"
#include "report_reading.h"

namespace lx::cli::review_page {

using nlohmann::json;

// Label and class go out unescaped, so they must be fixed words of the program and not text from
// the report. The cell is left open for mixed content; the caller writes the closing tag, as Cell
// does.
void ReviewPage::OpenCell(const char* label, const char* cellClass) {
  Raw("<td data-label=\"");
  Raw(label);
  Raw("\"");
  if (cellClass) {
    Raw(" class=\"");
    Raw(cellClass);
    Raw("\"");
  }
  Raw(">");
}

void ReviewPage::Cell(const char* label, const std::string& text, const char* cellClass) {
  OpenCell(label, cellClass);
  Text(text);
  Raw("</td>");
}

void ReviewPage::Small(const std::string& text) {
  Raw("<small class=\"code\">");
  Text(text);
  Raw("</small>");
}

// The row is left open for its cells, and the caller closes it. Empty id, class and value are left
// off altogether, which matters for the value: the script counts a row without data-value as a
// line, and rows with the same data-value as one value. A value shown in both the worklist and the
// details thus adds 1 to the values, not 2.
void ReviewPage::OpenRow(const std::string& key, const std::string& rowClass, const std::string& id,
                         const std::string& value) {
  Raw("<tr");
  if (!id.empty()) Attribute("id", id);
  if (!rowClass.empty()) Attribute("class", rowClass);
  if (!value.empty()) Attribute("data-value", value);
  // Written even when the key is empty, because the script finds its rows by the presence of this
  // attribute; a row without it would be neither filtered nor counted.
  Attribute("data-key", key);
  Raw(">");
}

std::string StatusClass(const json& value) {
  const StatusRow* status = FindStatus(Member(value, "status"));
  // A status the table does not know gives an empty class, which OpenRow leaves off the row.
  return status ? status->rowClass : "";
}

// The script lowercases this text and asks that each typed word occur somewhere in it, so the
// order of the parts does not matter and repeated words do no harm. For a form W2 with a field
// L37, typing "l37 w2" finds the row.
std::string ValueKey(const json& source, const json& value) {
  const std::string code = Shown(Member(source, "code"));
  std::string key = code;
  if (const FormTitle* title = FindFormTitle(code)) key += " " + std::string(title->title);
  key += " " + Shown(Member(value, "name")) + " " + Shown(Member(value, "status"));
  if (const StatusRow* status = FindStatus(Member(value, "status"))) key += std::string(" ") + status->words;
  return key;
}

void WriteFormName(ReviewPage& page, const json& source) {
  const std::string code = Shown(Member(source, "code"));
  const FormTitle* title = FindFormTitle(code);
  const json& instance = Member(source, "instance");
  // An empty title counts as none, so the code then takes the title's place rather than standing
  // small beside nothing. With the title Wages and instance 2 the text reads "Wages #2", followed
  // by the code; a null instance adds no number.
  if (title != nullptr && !title->title.empty()) {
    page.Raw("<span class=\"title\">");
    page.Text(title->title);
    if (!instance.is_null()) page.Text(" #" + Shown(instance));
    page.Raw("</span> ");
    page.Small(code);
  } else {
    page.Raw("<span class=\"title\">");
    page.Text(code.empty() ? "(a form without a code)" : code);
    if (!instance.is_null()) page.Text(" #" + Shown(instance));
    page.Raw("</span>");
  }
}

namespace {

std::string FieldShown(const json& value) {
  const json& name = Member(value, "name");
  // A field without a name is shown by its number, as in "field 12".
  return name.is_null() ? "field " + Shown(Member(value, "field")) : Shown(name);
}

// The line of the form a field named for it stands for: "L37" is line 37,
// "L6C" line 6c; empty for any other name.
std::string LineOf(std::string_view name) {
  if (name.size() < 2 || name[0] != 'L') return {};
  // An index into the name that ends one past the last digit: 3 for "L37", 2 for "L6C".
  size_t digits = 1;
  while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9') ++digits;
  // Refuses a name with no digit after the L, such as "LX", and one whose number starts with 0,
  // such as "L07".
  if (digits == 1 || name[1] == '0') return {};
  std::string line = "line " + std::string(name.substr(1, digits - 1));
  if (digits == name.size()) return line;
  const char letter = name[digits];
  // Exactly one capital letter may follow the digits. "L6CD" has digits = 2 and a size of 4, so 2
  // + 1 is not the size and no line is claimed for it.
  if (digits + 1 != name.size() || letter < 'A' || letter > 'Z') return {};
  return line + static_cast<char>(letter - 'A' + 'a');
}

}  // namespace

void WriteField(ReviewPage& page, const json& value) {
  const std::string name = FieldShown(value);
  page.Text(name);
  const json& stored = Member(value, "name");
  // The type is checked first because get_ref throws on a value that is not a string; a name of
  // another type is still shown by FieldShown, but without a line.
  const std::string line = stored.is_string() ? LineOf(stored.get_ref<const std::string&>()) : std::string();
  if (line.empty()) return;
  page.Raw(" <span class=\"line\">");
  page.Text(line);
  page.Raw("</span>");
}

void WriteCodeNamed(ReviewPage& page, const std::string& code) {
  const FormTitle* title = FindFormTitle(code);
  if (title != nullptr) {
    page.Text(title->title);
    page.Raw(" ");
    page.Small(code);
  } else {
    page.Text(code);
  }
}

}  // namespace lx::cli::review_page
