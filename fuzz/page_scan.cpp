/*
 * Checks a review page against a fixed list of elements and attributes and breaks it into tokens.
 * ScanPage empties the token list and runs one Scanner, whose methods share a position, pos_, that
 * moves past what they accept, and a stack of open elements, open_. Scan walks the text and hands
 * over to Tag at a `<` and to Reference at a `&`; Tag passes a style or a script on to RawText.
 * The first mismatch ends the scan: Fail stores the reason with the byte position, and false
 * travels back up through the callers.
 */
#include "page_scan.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "review_page_assets.h"

namespace lx::fuzz {
namespace {

// The attribute array is as long as the longest list, the seven of section, so an element with
// more needs a larger array. Unused places are empty strings, which an empty name would match; Tag
// therefore refuses an empty name before it searches.
struct ElementRule {
  std::string_view name;
  std::array<std::string_view, 7> attributes;  // the rest empty
  // A void element has no end tag, so Tag keeps it off open_, and `</br>` fails because br is
  // never the innermost open element.
  bool isVoid = false;
};

// The elements the review page writer emits and the attributes it gives each.
constexpr ElementRule kElements[] = {
    {"html", {"lang"}},
    {"head", {}},
    {"meta", {"charset", "http-equiv", "content", "name"}, true},
    {"title", {}},
    {"style", {}},
    {"script", {}},
    {"body", {}},
    {"header", {}},
    {"main", {}},
    {"p", {"id", "class"}},
    {"h1", {"id"}},
    {"h2", {"id"}},
    {"h3", {"class"}},
    {"h4", {}},
    {"dl", {"id"}},
    {"dt", {}},
    {"dd", {"id"}},
    {"div", {"id", "class", "hidden"}},
    {"span", {"class", "id", "data-total", "role", "aria-labelledby", "hidden"}},
    {"ul", {"class", "id"}},
    {"ol", {"id"}},
    {"li", {"id", "class"}},
    {"label", {"for"}},
    {"input", {"id", "type", "autocomplete", "spellcheck", "placeholder", "data-tick"}, true},
    {"output", {"id", "for", "aria-live"}},
    {"section", {"id", "class", "data-group", "data-work", "data-path", "data-size", "data-sources"}},
    {"button", {"type", "id", "hidden"}},
    {"details", {"id", "data-group"}},
    {"summary", {}},
    {"table", {"class"}},
    {"thead", {}},
    {"tbody", {}},
    {"tr", {"id", "class", "data-value", "data-key"}},
    {"th", {"scope"}},
    {"td", {"data-label", "class"}},
    {"a", {"href"}},
    {"small", {"class"}},
    {"strong", {}},
    {"br", {}, true},
};

// Attributes the writer gives without a value.
constexpr std::array<std::string_view, 3> kBooleanAttributes = {"hidden", "data-group", "data-work"};

// The character references the escaper writes.
constexpr std::array<std::pair<std::string_view, char>, 5> kReferences = {{
    {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}}};

// Null for a name not in the list, the empty one included, so `< p>` and `<!--` both fail in Tag.
const ElementRule* FindElement(std::string_view name) {
  for (const ElementRule& rule : kElements)
    if (rule.name == name) return &rule;
  return nullptr;
}

bool IsNameCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'; }

class Scanner {
 public:
  Scanner(std::string_view page, std::vector<PageToken>& tokens, std::string& why)
      : page_(page), tokens_(tokens), why_(why) {}

  bool Scan() {
    constexpr std::string_view kDoctype = "<!DOCTYPE html>\n";
    if (!page_.starts_with(kDoctype)) return Fail("the page does not start with its doctype");
    pos_ = kDoctype.size();
    std::string text;
    while (pos_ < page_.size()) {
      const char c = page_[pos_];
      if (c == '<') {
        // The whole run between two tags is one token, its references decoded: `a &amp; b` gives
        // the single text `a & b`. An empty run gives no token. CheckPageTotals relies on this
        // when it takes the token after an opening tag as the whole number shown.
        if (!text.empty()) tokens_.push_back({PageToken::Kind::kText, std::move(text), {}});
        // A moved-from string has unspecified content, so it is cleared before it collects the
        // next run.
        text.clear();
        if (!Tag()) return false;
        continue;
      }
      if (c == '"') return Fail("a raw \" in text");
      if (c == '>') return Fail("a raw > in text");
      if (c == '&') {
        if (!Reference(text)) return false;
        continue;
      }
      text += c;
      ++pos_;
    }
    if (!text.empty()) tokens_.push_back({PageToken::Kind::kText, std::move(text), {}});
    if (!open_.empty()) return Fail("element " + open_.back() + " is not closed");
    return true;
  }

 private:
  bool Fail(std::string why) {
    why_ = std::move(why) + " at byte " + std::to_string(pos_);
    return false;
  }

  // Expects pos_ at a `&`. No reference in the list begins another, so their order does not
  // matter. pos_ ends past the semicolon, so `&amp;lt;` becomes the text `&lt;` and is not decoded
  // a second time.
  bool Reference(std::string& out) {
    for (const auto& [reference, character] : kReferences) {
      if (page_.substr(pos_).starts_with(reference)) {
        out += character;
        pos_ += reference.size();
        return true;
      }
    }
    return Fail("a & that starts no reference of the escaper's");
  }

  std::string Name() {
    const size_t start = pos_;
    while (pos_ < page_.size() && IsNameCharacter(page_[pos_])) ++pos_;
    return std::string(page_.substr(start, pos_ - start));
  }

  bool Tag() {
    ++pos_;  // '<'
    const bool closing = pos_ < page_.size() && page_[pos_] == '/';
    if (closing) ++pos_;
    const std::string name = Name();
    const ElementRule* rule = FindElement(name);
    if (rule == nullptr) return Fail("an element <" + name + "> the writer does not emit");
    if (closing) {
      if (pos_ >= page_.size() || page_[pos_] != '>') return Fail("a closing tag that does not end");
      ++pos_;
      // Only the innermost open element may close: `<p><span></p>` fails here, with span on top of
      // the stack.
      if (open_.empty() || open_.back() != name) return Fail("</" + name + "> closes what is not open");
      open_.pop_back();
      tokens_.push_back({PageToken::Kind::kClose, name, {}});
      return true;
    }
    PageToken token{PageToken::Kind::kOpen, name, {}};
    while (true) {
      if (pos_ >= page_.size()) return Fail("a tag that does not end");
      if (page_[pos_] == '>') break;
      // One space goes before each attribute and none after the last: `<br/>` fails here, and `<p
      // >` fails below on an empty name.
      if (page_[pos_] != ' ') return Fail("an attribute not after a space in <" + name + ">");
      ++pos_;
      const std::string attribute = Name();
      if (attribute.empty() || std::find(rule->attributes.begin(), rule->attributes.end(), attribute) == rule->attributes.end())
        return Fail("an attribute " + attribute + " the writer does not give <" + name + ">");
      const bool boolean =
          std::find(kBooleanAttributes.begin(), kBooleanAttributes.end(), attribute) != kBooleanAttributes.end();
      std::string value;
      if (page_.substr(pos_).starts_with("=\"")) {
        if (boolean) return Fail("a value for the boolean attribute " + attribute);
        pos_ += 2;
        while (true) {
          if (pos_ >= page_.size()) return Fail("an attribute value that does not end");
          const char c = page_[pos_];
          if (c == '"') break;
          if (c == '<' || c == '>') return Fail("a raw < or > in the attribute " + attribute);
          if (c == '&') {
            if (!Reference(value)) return false;
            continue;
          }
          value += c;
          ++pos_;
        }
        ++pos_;
      } else if (!boolean) {
        return Fail("the attribute " + attribute + " without a quoted value");
      }
      // A browser keeps the first of two attributes with the same name, so a token holding both
      // would not match the page it builds.
      for (const auto& [seen, unused] : token.attributes)
        if (seen == attribute) return Fail("the attribute " + attribute + " twice");
      token.attributes.emplace_back(attribute, std::move(value));
    }
    ++pos_;  // '>'
    tokens_.push_back(std::move(token));
    // HTML reads no tags or references inside these two, so Scan must not see their content.
    // RawText also takes the end tag and adds the close token, which is why they never go on
    // open_.
    if (name == "style" || name == "script") return RawText(name);
    if (!rule->isVoid) open_.push_back(name);
    return true;
  }

  // The content of the style or the script, up to its end tag.
  bool RawText(const std::string& name) {
    const std::string end = "</" + name + ">";
    const size_t stop = page_.find(end, pos_);
    if (stop == std::string_view::npos) return Fail("<" + name + "> does not end");
    const std::string_view content = page_.substr(pos_, stop - pos_);
    // The script must match exactly, while the style may continue past the fixed part with rules
    // that StyleIsOwn checks.
    if (name == "script" ? content != std::string_view(cli::kReviewScript) : !StyleIsOwn(content))
      return Fail("the " + name + " is not the page's own");
    pos_ = stop + end.size();
    tokens_.push_back({PageToken::Kind::kClose, name, {}});
    return true;
  }

  // The page's style, then the printed header's rules, whose only report
  // text is in CSS strings: there nothing but plain characters, characters
  // past ASCII and six-digit escapes.
  static bool StyleIsOwn(std::string_view content) {
    const std::string_view own = cli::kReviewStyle;
    if (!content.starts_with(own)) return false;
    const std::string_view rest = content.substr(own.size());
    if (rest.find('<') != std::string_view::npos) return false;
    bool inString = false;
    for (size_t i = 0; i < rest.size(); ++i) {
      // Unsigned, because bytes past ASCII would be negative in a signed char and fail the test
      // for 0x80 and above.
      const auto c = static_cast<unsigned char>(rest[i]);
      if (c == '"') {
        inString = !inString;
        continue;
      }
      if (!inString) continue;
      if (c == '\\') {
        // The last digit is at i + 6 and must lie inside rest: with 10 bytes, a backslash at 3 has
        // its digits at 4 to 9, and one at 4 is refused. Since `\"` is no such escape, each quote
        // that gets past this loop really opens or closes a string.
        if (i + 6 >= rest.size()) return false;
        for (size_t k = 1; k <= 6; ++k) {
          const char h = rest[i + k];
          if (!((h >= '0' && h <= '9') || (h >= 'a' && h <= 'f'))) return false;
        }
        // Stops on the last digit; the loop's own step then moves past it.
        i += 6;
        continue;
      }
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                         c == ' ' || c == '.' || c == ',' || c == '-' || c == ':' || c == '#' || c >= 0x80;
      if (!plain) return false;
    }
    return !inString;
  }

  std::string_view page_;
  std::vector<PageToken>& tokens_;
  std::string& why_;
  size_t pos_ = 0;
  std::vector<std::string> open_;
};

}  // namespace

// After a failure tokens keeps what was read before the mismatch; after a success why is left as
// it came in.
bool ScanPage(std::string_view page, std::vector<PageToken>& tokens, std::string& why) {
  tokens.clear();
  return Scanner(page, tokens, why).Scan();
}

}  // namespace lx::fuzz
