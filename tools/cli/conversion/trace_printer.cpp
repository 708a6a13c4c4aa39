#include "trace_printer.h"

#include <string>

#include "byte_text.h"
#include "printed_text.h"

namespace lx::cli {
namespace {

// Labels and texts are bytes of the return or the library; tabs in the
// library's labels are kept, everything else unprintable is escaped.
std::string Shown(std::string_view bytes) {
  std::string out;
  for (size_t start = 0; start <= bytes.size();) {
    const size_t tab = bytes.find('\t', start);
    const size_t end = tab == std::string_view::npos ? bytes.size() : tab;
    out += BytesForDisplay(bytes.substr(start, end - start));
    if (tab == std::string_view::npos) break;
    out += '\t';
    start = tab + 1;
  }
  return out;
}

// Every line a command prints starts with its name, the trace's too, so that
// the trace mixed with other programs' output still says whose it is.
constexpr const char* kPrefix = "lximport convert: ";

}  // namespace

void TracePrinter::Text(std::string_view text) {
  Print(out_, "%s%s\n", kPrefix, Shown(text).c_str());
}

void TracePrinter::LabelText(std::string_view label, std::string_view text) {
  Print(out_, "%s%s%s\n", kPrefix, Shown(label).c_str(), Shown(text).c_str());
}

void TracePrinter::LabelNumber(std::string_view label, int32_t number) {
  Print(out_, "%s%s%d\n", kPrefix, Shown(label).c_str(), static_cast<int>(number));
}

void TracePrinter::LineNumber(int32_t line, double value, int32_t copy) {
  Print(out_, "%s\t\tline %d copy %d: %.17g\n", kPrefix, static_cast<int>(line),
               static_cast<int>(copy), value);
}

void TracePrinter::LineText(int32_t line, std::string_view text, int32_t copy) {
  Print(out_, "%s\t\tline %d copy %d: \"%s\"\n", kPrefix, static_cast<int>(line),
               static_cast<int>(copy), Shown(text).c_str());
}

}  // namespace lx::cli
