// A file's name as the code that calls the library holds it. The exported
// function is given 8-bit names, which the system's 8-bit functions read (in
// the process's ANSI code page on Windows). The tool holds the platform's own
// names instead, UTF-16 on Windows, so that a name outside that code page
// still reaches its file; on POSIX both are the same bytes.
//
// The name is not copied: it must outlive the calls it is passed to. It
// converts from either pointer on purpose, so that a caller hands over its
// string's or its std::filesystem::path's c_str() as it is.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

namespace lx {

class FileName {
 public:
  FileName(std::nullptr_t) {}  // names no file, on both platforms
  FileName(const char* name) : narrow_(name) {}
#if defined(_WIN32)
  FileName(const wchar_t* name) : wide_(name) {}
#endif

  // The file opened for reading bytes (fopen or _wfopen); null when the name
  // is null or the file cannot be opened.
  std::FILE* OpenForReading() const;

  // The name for traces and messages: an 8-bit name as given (nothing is
  // allocated, so the exported function's steps stay as they were), a UTF-16
  // one in UTF-8, held in storage; empty for a null name.
  std::string_view Text(std::string& storage) const;

  // The name as a host's 8-bit file functions take it: an 8-bit name as given
  // (a null one stays null); a UTF-16 one in the process's ANSI code page,
  // held in storage. False, with text null, when a character has no form in
  // that code page: a look-alike would name another file.
  bool ForHost(std::string& storage, const char*& text) const;

  // Calls visit with the name's own pointer, const char* or const wchar_t*,
  // for the steps that copy or edit a name in its own width.
  template <typename Visit>
  decltype(auto) Apply(Visit&& visit) const {
#if defined(_WIN32)
    if (wide_ != nullptr) return visit(wide_);
#endif
    return visit(narrow_);
  }

  bool IsNull() const {
    return Apply([](const auto* name) { return name == nullptr; });
  }

 private:
  const char* narrow_ = nullptr;
#if defined(_WIN32)
  const wchar_t* wide_ = nullptr;
#endif
};

}  // namespace lx
