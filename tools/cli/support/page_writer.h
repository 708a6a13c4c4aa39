// What the tool's HTML pages (the conversion review and the migration
// overview) are written with: a writer whose every text and attribute goes
// through the escaping of html_text.h, and the frame every page shares, whose
// head lets nothing be fetched, no form be sent and no script run but the
// page's own, allowed by its hash.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace lx::cli {

// Where a page's text goes, a piece at a time; false when it could not be
// written, which stops the page.
using PageSink = std::function<bool(std::string_view)>;

class PageWriter {
 public:
  // Keeps the whole page, for Take.
  PageWriter() = default;
  // Hands the page to sink in pieces, at Flush.
  explicit PageWriter(const PageSink& sink) : sink_(&sink) {}

  // Markup of the page's own, as it is.
  void Raw(std::string_view markup) { out_ += markup; }
  // Text from outside, as element content.
  void Text(std::string_view text);
  // Text from outside, inside an attribute's double quotes.
  void AttributeValue(std::string_view text);
  // ` name="value"`: the name is the page's own, the value escaped.
  void Attribute(std::string_view name, std::string_view value);
  // Text from outside as a quoted CSS string, inside the page's <style>.
  void CssString(std::string_view text);
  // A link with its text: the href escaped as an attribute, so it is the
  // caller's to make safe as a URL.
  void Link(std::string_view href, std::string_view text);

  // With a sink, hands it what is ready once there is enough of it, or
  // always; without one, does nothing.
  void Flush(bool always = false);
  // Whether the sink took every piece so far.
  bool ok() const { return ok_; }
  // Without a sink: the page so far, leaving the writer empty.
  std::string Take() { return std::move(out_); }

 private:
  const PageSink* sink_ = nullptr;
  std::string out_;
  bool ok_ = true;
};

struct PageHead {
  std::string_view generator;   // the generator mark's content: which program made the page
  std::string_view title;       // as text
  std::string_view style;       // the page's style sheet
  std::string_view scriptHash;  // "sha256-..." of the page's one script
};

// How a page with this generator mark begins, up to the mark's line end: a
// page is known as the tool's by it.
std::string PageStart(std::string_view generator);

// The generator mark's element, line end included.
std::string GeneratorMeta(std::string_view generator);

// Opens the page, its head and its <style> with the page's style sheet; the
// caller may add rules of its own before EndHead.
void BeginPage(PageWriter& page, const PageHead& head);
// Closes the style and the head, and opens the body.
void EndHead(PageWriter& page);
// The page's one script (the one head.scriptHash allows), and the page's end.
void EndPage(PageWriter& page, std::string_view script);

}  // namespace lx::cli
