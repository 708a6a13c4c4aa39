// Windows names: 8-bit ones go to the C runtime's ANSI functions unchanged, as
// the exported function has always passed them; UTF-16 ones to the wide
// functions, and to a host's 8-bit lxOpen in the ANSI code page only when
// every character has its own form there.
#include <windows.h>

#include <climits>
#include <cwchar>

#include "platform/file_name.h"

namespace lx {

namespace {

// The UTF-16 text in the code page, with the conversion's flags; false when
// it fails or, where seeDefault is set, when a character had no form there
// and was replaced by the default character.
bool Narrowed(const wchar_t* wide, UINT codePage, DWORD flags, bool seeDefault,
              std::string& out) {
  out.clear();
  const std::size_t length = std::wcslen(wide);
  if (length == 0) return true;
  if (length > static_cast<std::size_t>(INT_MAX / 4)) return false;
  const int units = static_cast<int>(length);
  BOOL usedDefault = FALSE;
  BOOL* defaultUse = seeDefault ? &usedDefault : nullptr;
  const int size = WideCharToMultiByte(codePage, flags, wide, units, nullptr, 0, nullptr, defaultUse);
  if (size <= 0 || usedDefault) return false;
  out.resize(static_cast<std::size_t>(size));
  return WideCharToMultiByte(codePage, flags, wide, units, out.data(), size, nullptr,
                             defaultUse) == size &&
         !usedDefault;
}

}  // namespace

std::FILE* FileName::OpenForReading() const {
  if (wide_ != nullptr) return _wfopen(wide_, L"rb");
  return narrow_ == nullptr ? nullptr : std::fopen(narrow_, "rb");
}

std::string_view FileName::Text(std::string& storage) const {
  if (wide_ == nullptr) return narrow_ == nullptr ? std::string_view() : std::string_view(narrow_);
  // An unpaired surrogate, which no UTF-8 holds, is shown as U+FFFD.
  Narrowed(wide_, CP_UTF8, 0, false, storage);
  return storage;
}

bool FileName::ForHost(std::string& storage, const char*& text) const {
  text = narrow_;
  if (wide_ == nullptr) return true;
  text = nullptr;
  // A process whose code page is UTF-8 (its manifest asks for it) has a form
  // for every character but an unpaired surrogate; UTF-8 takes neither the
  // best-fit flag nor a default character (the call fails with them).
  const UINT codePage = GetACP();
  const bool converted = codePage == CP_UTF8
                             ? Narrowed(wide_, CP_UTF8, WC_ERR_INVALID_CHARS, false, storage)
                             : Narrowed(wide_, codePage, WC_NO_BEST_FIT_CHARS, true, storage);
  if (!converted) return false;
  text = storage.c_str();
  return true;
}

}  // namespace lx
