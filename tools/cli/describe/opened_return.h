// A return file read as far as it goes, for the tools that look inside one
// (inspect, unpack and the conversion summary): the container facts, the
// opening with the password, the head check with its flags, and the record
// tree parsed into the form store. Each stage runs only when the one before
// it succeeded, and records how it ended.
#pragma once

#include <cstdint>
#include <string>

#include "base/data_flags.h"
#include "decode/form_list.h"
#include "return_damage.h"
#include "returnfile/container_info.h"
#include "returnfile/header_check.h"
#include "returnfile/return_file.h"

namespace lx::cli {

struct OpenedReturn {
  OpenedReturn() = default;
  OpenedReturn(const OpenedReturn&) = delete;
  OpenedReturn& operator=(const OpenedReturn&) = delete;

  ContainerInfo container;
  bool containerRead = false;
  bool opened = false;         // the body was read and decrypted
  bool wrongPassword = false;  // a protected file's body did not begin as it must
  ReturnFile file;             // the decrypted body while it is needed
  bool headChecked = false;    // the head check passed
  HeaderCheckReport head;
  DataFlags flags;
  bool parsed = false;  // the whole record tree parsed; forms holds what was met
  FormList forms;
  // What the parse passed over, damage first; with the record tree's cut
  // when it failed.
  std::vector<ReturnLoss> losses;

  // The head check's verdict when it failed: its reason, the body offset and
  // the byte found there ("... at body offset 12 (byte 0x74): ...").
  std::string HeadFailure() const;

  // How far it went, as the stage that stopped it.
  enum class Stage { kContainer, kOpening, kHead, kRecords, kComplete };
  Stage stage() const;
};

// Reads the return at path with the password (null or empty: none). Never
// fails as such: out tells how far it went.
void ReadReturn(const std::string& path, const char* password, OpenedReturn& out);

}  // namespace lx::cli
