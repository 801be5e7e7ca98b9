// The view the list's fields are decoded from: little-endian reads, and a
// read beyond its end that fails without moving past it, however large the
// length it is asked for.

#include "listfile/ByteSpan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

const unsigned char kBytes[] = {0x01, 0x02, 0x03, 0x84, 0xFF, 0x10, 0x20};

TEST(ListByteSpan, ReadsLittleEndianValuesInOrder) {
  ByteSpan bytes(kBytes, sizeof kBytes);
  EXPECT_EQ(bytes.ReadI32LE(), static_cast<std::int32_t>(0x84030201u));
  const unsigned char* const flag = bytes.ReadBytes(1);
  ASSERT_NE(flag, nullptr);
  EXPECT_EQ(*flag, 0xFF);
  EXPECT_EQ(bytes.Remaining(), 2u);
  const unsigned char* const rest = bytes.ReadBytes(2);
  ASSERT_EQ(rest, kBytes + 5);
  EXPECT_EQ(bytes.Remaining(), 0u);
  EXPECT_FALSE(bytes.Failed());
}

TEST(ListByteSpan, ReadBeyondTheEndFailsAndLaterReadsFailToo) {
  ByteSpan bytes(kBytes, 6);
  bytes.SkipBytes(3);
  EXPECT_EQ(bytes.ReadI32LE(), 0);  // 3 bytes remain, 4 are needed
  EXPECT_TRUE(bytes.Failed());
  EXPECT_EQ(bytes.Remaining(), 0u);
  // The bytes that were left before the failed read are not handed out after it.
  EXPECT_EQ(bytes.ReadBytes(1), nullptr);
  EXPECT_TRUE(bytes.Failed());
}

TEST(ListByteSpan, HugeLengthFailsWithoutWrappingAround) {
  ByteSpan bytes(kBytes, sizeof kBytes);
  bytes.SkipBytes(1);
  EXPECT_EQ(bytes.ReadBytes(std::numeric_limits<std::size_t>::max()), nullptr);
  EXPECT_TRUE(bytes.Failed());
  ByteSpan other(kBytes, sizeof kBytes);
  other.SkipBytes(sizeof kBytes - 1);
  EXPECT_EQ(other.ReadBytes(std::numeric_limits<std::size_t>::max() - 2), nullptr);
}

TEST(ListByteSpan, ExactlyWhatRemainsCanBeRead) {
  ByteSpan bytes(kBytes, 4);
  EXPECT_EQ(bytes.ReadI32LE(), static_cast<std::int32_t>(0x84030201u));
  EXPECT_FALSE(bytes.Failed());
  EXPECT_NE(bytes.ReadBytes(0), nullptr);
  EXPECT_FALSE(bytes.Failed());
}

TEST(ListByteSpan, FirstIsAShorterViewAndLeavesTheSpanAsItWas) {
  ByteSpan bytes(kBytes, sizeof kBytes);
  ByteSpan head = bytes.First(4);
  EXPECT_EQ(head.Remaining(), 4u);
  EXPECT_EQ(head.ReadI32LE(), static_cast<std::int32_t>(0x84030201u));
  EXPECT_EQ(head.ReadBytes(1), nullptr);
  EXPECT_TRUE(head.Failed());
  EXPECT_FALSE(bytes.Failed());
  EXPECT_EQ(bytes.Remaining(), sizeof kBytes);
  EXPECT_EQ(bytes.First(100).Remaining(), sizeof kBytes);
}

}  // namespace
