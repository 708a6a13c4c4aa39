// The shared containers and the form store's attach rules.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "decode/buffer_list.h"
#include "decode/byte_buffer.h"
#include "decode/form_list.h"

namespace lx {
namespace {

// The block is exactly as large as the list, so the returned buffer is full and one more Append
// would be dropped. The check is EXPECT because gtest's ASSERT macros return without a value and
// cannot be used in a function that returns one.
ByteBuffer BufferOf(std::initializer_list<uint8_t> bytes) {
  ByteBuffer b;
  EXPECT_TRUE(b.Allocate(static_cast<uint32_t>(bytes.size())));
  for (uint8_t x : bytes) b.Append(x);
  return b;
}

TEST(ByteBufferTest, ReadsPastTheCapacityGive0xFFAndAppendsPastItAreDropped) {
  ByteBuffer b;
  ASSERT_TRUE(b.Allocate(4));
  EXPECT_EQ(b.At(0), 0x00);  // new blocks are zeroed
  EXPECT_EQ(b.At(4), 0xFF);  // bounded by capacity, not by length
  // Five appends meet four bytes: 1 to 4 are stored, the 5 is dropped, and At(4) still answers
  // 0xFF.
  for (int x = 1; x <= 5; ++x) b.Append(static_cast<uint8_t>(x));
  EXPECT_EQ(b.length(), 4u);
  EXPECT_EQ(b.At(3), 4);
  EXPECT_EQ(b.At(4), 0xFF);
  // The largest index catches a bounds check that adds to the index first and wraps round to 0.
  EXPECT_EQ(b.At(0xFFFFFFFF), 0xFF);
  const uint8_t more[] = {9, 9};
  EXPECT_EQ(b.Append(more, 2), 0u);
}

TEST(ByteBufferTest, AllocatingReleasesTheOldBlockAndZeroBytesAreAllowed) {
  ByteBuffer b = BufferOf({7, 8});
  // Zero is a valid size here, unlike for IntArray, and it still replaces the two-byte block.
  ASSERT_TRUE(b.Allocate(0));
  EXPECT_EQ(b.capacity(), 0u);
  EXPECT_EQ(b.length(), 0u);
  EXPECT_EQ(b.At(0), 0xFF);
  b.Append(1);
  EXPECT_EQ(b.length(), 0u);
}

TEST(IntArrayTest, AllocatesOneTo65535Entries) {
  struct Case {
    uint32_t n;
    bool ok;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{65535, true}, Case{65536, false}}) {
    IntArray a;
    // A capacity of 2 beforehand shows that a refused Allocate leaves the array with capacity 0
    // and not with its old block.
    ASSERT_TRUE(a.Allocate(2));
    EXPECT_EQ(a.Allocate(c.n), c.ok) << c.n;
    EXPECT_EQ(a.capacity(), c.ok ? c.n : 0u) << c.n;
  }
  IntArray a;
  ASSERT_TRUE(a.Allocate(65535));
  EXPECT_EQ(a[65534], 0);
  // Allocate leaves the length at 0 whatever the capacity, so the first Push lands in entry 0.
  a.Push(5);
  EXPECT_EQ(a[0], 5);
}

// A block kept from an earlier allocation (or through Clear) must read as a
// fresh one: zero, empty, with the new capacity.
TEST(IntArrayTest, AReusedBlockReadsAsAFreshOne) {
  IntArray a;
  ASSERT_TRUE(a.Allocate(8));
  // No entry is left at zero, so a value that survives into the next allocation shows up in the
  // checks below.
  for (uint32_t i = 0; i < 8; ++i) a.Push(static_cast<int32_t>(i + 1));
  a.Clear();
  EXPECT_EQ(a.capacity(), 0u);
  EXPECT_EQ(a.length(), 0u);
  // After a block of 8 these sizes are smaller, equal and larger, so both reuse and growth are
  // covered.
  for (const uint32_t n : {5u, 8u, 12u}) {
    ASSERT_TRUE(a.Allocate(n)) << n;
    EXPECT_EQ(a.capacity(), n);
    EXPECT_EQ(a.length(), 0u);
    for (uint32_t i = 0; i < n; ++i) EXPECT_EQ(a[i], 0) << n << " " << i;
    // Both ends of the array are dirtied, by Push and by index, to give the next round's zero
    // check something to find.
    a.Push(7);
    a[n - 1] = 9;
  }
  // The refused call also takes the capacity from 12 down to 0.
  EXPECT_FALSE(a.Allocate(0));
  EXPECT_EQ(a.capacity(), 0u);
}

TEST(BufferListTest, TextsAreWalkedNewestFirstWithTheirZeroBytes) {
  BufferList list;
  ASSERT_EQ(list.AddText("A"), 1);
  ASSERT_EQ(list.AddText(""), 1);
  ASSERT_EQ(list.AddText("B"), 1);
  ASSERT_EQ(list.count(), 3);
  // The explicit lengths keep the zero bytes, which a plain literal would end at. A text takes its
  // length plus one, so the empty text still takes one byte.
  const std::string expected[] = {std::string("B\0", 2), std::string("\0", 1), std::string("A\0", 2)};
  for (int32_t i = 0; i < 3; ++i) {
    const ByteBuffer& item = list.NewestFirst(i);
    ASSERT_EQ(item.capacity(), expected[i].size()) << i;
    EXPECT_EQ(std::memcmp(item.data(), expected[i].data(), expected[i].size()), 0) << i;
  }
  // The addresses are compared: both calls must give the same stored item, not equal copies.
  EXPECT_EQ(list.Newest(), &list.NewestFirst(0));
  list.Release();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.Newest(), nullptr);
  // A released list starts over with its first item.
  ASSERT_EQ(list.AddText("C"), 1);
  ASSERT_EQ(list.AddText("D"), 1);
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.NewestFirst(0).At(0), 'D');
  EXPECT_EQ(list.NewestFirst(1).At(0), 'C');
}

TEST(BufferListTest, AddCopyKeepsItsOwnBytes) {
  ByteBuffer source = BufferOf({1, 2, 3});
  BufferList list;
  ASSERT_EQ(list.AddCopy(source), 1);
  // The source is first changed and then released, so a list item that shared its block could not
  // still read 1, 2, 3.
  source.data()[0] = 99;
  source.Release();
  ASSERT_EQ(list.Newest()->capacity(), 3u);
  EXPECT_EQ(list.Newest()->At(0), 1);
  EXPECT_EQ(list.Newest()->At(2), 3);
}

TEST(FormListTest, TablesGoToTheNewestFormWithTheCode) {
  FormList forms;
  ASSERT_EQ(forms.AddForm("FW2"), 1);
  ASSERT_EQ(forms.AddForm("F1040"), 1);
  // FW2 now stands at positions 0 and 2 with F1040 between them, so the FW2 tables below must
  // reach position 2 and leave position 0 without one.
  ASSERT_EQ(forms.AddForm("FW2"), 1);
  const ByteBuffer table = BufferOf({1, 2, 3, 4});
  ASSERT_EQ(forms.AttachValueTable(std::string("FW2"), table), 1);
  ASSERT_EQ(forms.AttachTextPool(std::string("FW2"), table), 1);
  ASSERT_EQ(forms.AttachNameTable(std::string("F1040"), table), 1);
  EXPECT_EQ(forms.InFileOrder(0).valueTables.count(), 0);
  EXPECT_EQ(forms.InFileOrder(2).valueTables.count(), 1);
  EXPECT_EQ(forms.InFileOrder(2).textPools.count(), 1);
  EXPECT_EQ(forms.InFileOrder(1).nameTables.count(), 1);
  EXPECT_EQ(forms.FindNewestForm("FW2"), &forms.InFileOrder(2));
  // The whole code has to match; the beginning of a stored code finds nothing.
  EXPECT_EQ(forms.FindNewestForm("FW"), nullptr);
}

TEST(FormListTest, AttachingWithoutCodeFormOrBytesDoesNothingAndSucceeds) {
  FormList forms;
  ASSERT_EQ(forms.AddForm("FW2"), 1);
  const ByteBuffer table = BufferOf({1});
  ByteBuffer empty;
  ASSERT_TRUE(empty.Allocate(0));
  // The three calls lack, in turn, a code, a form with that code, and bytes in the table. Each
  // returns 1 like a real attachment, so only the count shows that nothing was stored.
  EXPECT_EQ(forms.AttachValueTable(std::nullopt, table), 1);
  EXPECT_EQ(forms.AttachValueTable(std::string("F1040"), table), 1);
  EXPECT_EQ(forms.AttachValueTable(std::string("FW2"), empty), 1);
  EXPECT_EQ(forms.InFileOrder(0).valueTables.count(), 0);
  // A second table of a kind is kept, and the newest is the one selection uses.
  ASSERT_EQ(forms.AttachValueTable(std::string("FW2"), table), 1);
  // Two bytes against the first table's one let the capacity tell which table Newest gives.
  ASSERT_EQ(forms.AttachValueTable(std::string("FW2"), BufferOf({2, 2})), 1);
  EXPECT_EQ(forms.InFileOrder(0).valueTables.count(), 2);
  EXPECT_EQ(forms.InFileOrder(0).valueTables.Newest()->capacity(), 2u);
}

TEST(FormListTest, CodesCompareAsZeroTerminatedTexts) {
  FormList forms;
  // The length of 8 takes in the zero byte and "junk"; without it the view would end at the zero
  // and the test would prove nothing.
  ASSERT_EQ(forms.AddForm(std::string_view("FW2\0junk", 8)), 1);
  EXPECT_EQ(forms.InFileOrder(0).code, "FW2");
  EXPECT_NE(forms.FindNewestForm(std::string_view("FW2\0other", 9)), nullptr);
  // A trailing space is part of the code, so padding is not ignored.
  EXPECT_EQ(forms.FindNewestForm("FW2 "), nullptr);
}

}  // namespace
}  // namespace lx
