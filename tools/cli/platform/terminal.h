// The terminal: whether the standard streams are one, how wide it is,
// reading a line from it without echo, and its interrupt.
#pragma once

#include <csignal>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace lx::cli {

// True when the standard input is a terminal, the only case in which lximport
// asks for a password.
bool StandardInputIsTerminal();

// Whether standard error is a terminal that can redraw a line in place: not
// a file or a pipe, and not one whose TERM is unset or "dumb".
bool StandardErrorRedraws();

// How many columns the terminal on standard error has now (it may be resized
// at any time); none when it is no terminal or does not say.
std::optional<size_t> StandardErrorColumns();

// Writes the prompt to the terminal, reads one line with echo off into
// [into, into + capacity), its line end included, and puts the terminal
// back, also when the reading is interrupted. length says how many bytes
// were read, whatever the outcome; error says why for kFailed.
enum class TerminalRead { kLine, kFull, kClosed, kFailed };
TerminalRead ReadLineWithoutEcho(std::string_view prompt, char* into, size_t capacity, size_t& length,
                                 std::string& error);

// From now on, the terminal's interrupt and a request to end the process set
// stop to 1 instead of ending it (and interrupt a wait for workers); a write
// to a pipe whose reader has gone fails instead of ending the process.
void CatchInterrupts(volatile std::sig_atomic_t& stop);

}  // namespace lx::cli
