// POSIX names are bytes: the tool's and the exported function's alike.
#include "platform/file_name.h"

namespace lx {

std::FILE* FileName::OpenForReading() const {
  return narrow_ == nullptr ? nullptr : std::fopen(narrow_, "rb");
}

std::string_view FileName::Text(std::string&) const {
  return narrow_ == nullptr ? std::string_view() : std::string_view(narrow_);
}

bool FileName::ForHost(std::string&, const char*& text) const {
  text = narrow_;
  return true;
}

}  // namespace lx
