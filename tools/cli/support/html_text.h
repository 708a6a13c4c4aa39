// Text from a converted file, made safe for an HTML page: markup characters
// become character references, so nothing in the text can open an element or
// leave an attribute; bytes that are not UTF-8 become U+FFFD; and characters
// a reader cannot see (controls, and the marks that reorder text or hide
// between letters) are shown by name instead of acting on the page.
#pragma once

#include <string>
#include <string_view>

namespace lx::cli {

// As element content: an invisible character shows as a marked "U+XXXX".
void AppendHtmlText(std::string& out, std::string_view utf8);

// As a double-quoted attribute value: an invisible character becomes U+FFFD.
void AppendHtmlAttribute(std::string& out, std::string_view utf8);

// As a double-quoted CSS string inside the page's <style> element, quotes
// included: every character but letters, digits, space and a few harmless
// marks becomes a CSS escape, so nothing can end the string, the rule or the
// element; an invisible character becomes U+FFFD.
void AppendCssString(std::string& out, std::string_view utf8);

}  // namespace lx::cli
