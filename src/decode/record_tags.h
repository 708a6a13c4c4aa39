// The record tags of the return body, shared by the parser and our writer.
#pragma once

#include <cstdint>

namespace lx {

inline constexpr uint8_t kTagHead = 0xC0;           // head record
inline constexpr uint8_t kTagFiller = 0xC1;         // one byte, dropped
inline constexpr uint8_t kTagForm = 0xC4;           // form record: code, nested record
inline constexpr uint8_t kTagTopDirectory = 0xC7;   // directory at the head of the body
inline constexpr uint8_t kTagDirectory = 0xC8;      // directories: 0xC8, 0xCD, 0xCF, 0xE0
inline constexpr uint8_t kTagDirectory2 = 0xCD;
inline constexpr uint8_t kTagDirectory3 = 0xCF;
inline constexpr uint8_t kTagDirectory4 = 0xE0;
inline constexpr uint8_t kTagFormBody = 0xC9;       // directory of a form's parts
inline constexpr uint8_t kTagDescribed = 0xCB;      // described wrapper of a nested record
inline constexpr uint8_t kTagShortText = 0xCC;      // runs of up to 255 bytes, dropped
inline constexpr uint8_t kTagShortText2 = 0xCE;
inline constexpr uint8_t kTagShortText3 = 0xD0;
inline constexpr uint8_t kTagFieldDirectory = 0xD1;  // children of a field table
inline constexpr uint8_t kTagFieldTable = 0xD2;     // FieldNameTable and field directory
inline constexpr uint8_t kTagFieldTables = 0xD7;    // directory of field tables
inline constexpr uint8_t kTagValueTable = 0xD8;     // marks a value table in part 0
inline constexpr uint8_t kTagSignature = 0xDC;      // "S2005" signature record
inline constexpr uint8_t kTagPair = 0xDE;           // 8 + 1 + 8 bytes, dropped
inline constexpr uint8_t kTagLabel = 0xE1;          // text and three numbers, dropped

// A kind-0 value table part carries this byte before its dropped fields.
inline constexpr uint8_t kValuePartPlain = 0x5E;
// The mark of a value entry in use.
inline constexpr uint8_t kEntryUsed = 0xCC;

// Table entry sizes.
inline constexpr uint32_t kNameEntrySize = 10;
inline constexpr uint32_t kValueEntrySize = 16;
inline constexpr uint32_t kPoolHeaderSize = 16;

}  // namespace lx
