/*
 * Builds a page by appending to one string, out_, escaping outside text on the way in. BeginPage
 * leaves the style element open for further rules, so EndHead must come before any body markup and
 * EndPage last. With a sink, the text waits in out_ until Flush, so a page ends with Flush(true).
 */
#include "page_writer.h"

#include "html_text.h"

namespace lx::cli {

void PageWriter::Text(std::string_view text) { AppendHtmlText(out_, text); }

void PageWriter::AttributeValue(std::string_view text) { AppendHtmlAttribute(out_, text); }

// The leading space lets calls follow a tag name or one another directly.
void PageWriter::Attribute(std::string_view name, std::string_view value) {
  out_ += ' ';
  out_ += name;
  out_ += "=\"";
  AppendHtmlAttribute(out_, value);
  out_ += '"';
}

void PageWriter::CssString(std::string_view text) { AppendCssString(out_, text); }

void PageWriter::Link(std::string_view href, std::string_view text) {
  out_ += "<a";
  Attribute("href", href);
  out_ += '>';
  Text(text);
  out_ += "</a>";
}

void PageWriter::Flush(bool always) {
  // Pieces of this size keep the writes few and the memory small, however
  // long the page.
  constexpr size_t kPiece = 64 * 1024;
  // Without always, 65,535 bytes wait and 65,536 go out. After a failed write ok_ stays false, so
  // no later piece follows a gap.
  if (sink_ == nullptr || !ok_ || (!always && out_.size() < kPiece)) return;
  ok_ = (*sink_)(out_);
  out_.clear();
}

std::string GeneratorMeta(std::string_view generator) {
  std::string meta = "<meta name=\"generator\" content=\"";
  AppendHtmlAttribute(meta, generator);
  return meta + "\">\n";
}

std::string PageStart(std::string_view generator) {
  return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n" + GeneratorMeta(generator);
}

void BeginPage(PageWriter& page, const PageHead& head) {
  page.Raw(PageStart(head.generator));
  // Nothing is fetched, no form is sent, and no script runs but the page's own.
  page.Raw("<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
           "style-src 'unsafe-inline'; script-src '");
  page.Raw(head.scriptHash);
  page.Raw("'; base-uri 'none'; form-action 'none'\">\n");
  page.Raw("<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>");
  page.Text(head.title);
  page.Raw("</title>\n<style>");
  page.Raw(head.style);
}

void EndHead(PageWriter& page) { page.Raw("</style>\n</head>\n<body>\n"); }

void EndPage(PageWriter& page, std::string_view script) {
  // The browser hashes the exact bytes between the tags; even an added line break would stop the
  // script matching head.scriptHash.
  page.Raw("<script>");
  page.Raw(script);
  page.Raw("</script>\n</body>\n</html>\n");
}

}  // namespace lx::cli
