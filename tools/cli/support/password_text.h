// A password as people give it, made into the bytes the host keeps. The host
// passes a password to the library as Windows-1252 bytes; people give it as
// text: a file an editor wrote (UTF-8, perhaps with a byte order mark, or
// Notepad's "Unicode", UTF-16 with one), a shell's echo with its line end, a
// line typed on a terminal (UTF-8) or on the Windows console. Every source of
// every command goes through MakePasswordBytes, so that "café" opens the same
// return however it was given.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace lx::cli {

enum class PasswordForm {
  // A whole source: a file, the standard input or a line typed. Its byte
  // order mark says whether it is UTF-8 or UTF-16 (and is dropped); without
  // one it is UTF-8 if its bytes are, else it is taken as the bytes
  // themselves. One trailing line end ("\n" or "\r\n") is not part of it.
  kSource,
  // A string that already is text, such as a JSON string: taken whole.
  kText,
};

// Turns [bytes, bytes + size) into the password's Windows-1252 bytes in
// place (they never grow), wipes what is left behind, and returns their
// size. nullopt, with everything wiped, when the text has a character that
// Windows-1252 cannot spell or a UTF-16 source breaks off inside one; error
// then says so as the end of a sentence about the password ("has a
// character outside ..."), naming that character and nothing else of it.
std::optional<size_t> MakePasswordBytes(char* bytes, size_t size, PasswordForm form, std::string& error);

// The text of a file that holds passwords among other things (the batch's
// passwords file) as UTF-8: a UTF-8 byte order mark is dropped, UTF-16 with
// its byte order mark becomes UTF-8, and bytes that are not UTF-8 are read
// as Windows-1252 (Notepad's "ANSI"), so that its passwords are its own
// bytes again; what is left behind is wiped. False, with the text wiped and
// the reason in error (as the end of a sentence about the file), when UTF-16
// breaks off.
bool TextFileAsUtf8(std::string& text, std::string& error);

}  // namespace lx::cli
