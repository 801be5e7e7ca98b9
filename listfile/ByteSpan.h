#pragma once
// A bounds-checked view of bytes that the list's fields are decoded from.

#include <cstddef>
#include <cstdint>

// Reads move the view's start on. A read that needs more bytes than remain
// fails: it returns zero or nothing, and the view becomes empty and stays
// failed, so that a caller decoding several fields checks Failed() once at the
// end. Every check compares a length with what remains, so that no length
// from a file, however large, can overflow a sum of positions.
class ByteSpan {
 public:
  ByteSpan() = default;
  ByteSpan(const unsigned char* bytes, std::size_t byteCount) : at_(bytes), end_(bytes + byteCount) {}

  std::size_t Remaining() const { return static_cast<std::size_t>(end_ - at_); }
  const unsigned char* Data() const { return at_; }
  bool Failed() const { return failed_; }

  // The first `byteCount` bytes, or all of them when fewer remain; the view
  // itself is unchanged.
  ByteSpan First(std::size_t byteCount) const {
    return ByteSpan(at_, byteCount < Remaining() ? byteCount : Remaining());
  }

  // The next `byteCount` bytes (nullptr when fewer remain).
  const unsigned char* ReadBytes(std::size_t byteCount) {
    if (byteCount > Remaining()) return Fail();
    const unsigned char* const bytes = at_;
    at_ += byteCount;
    return bytes;
  }

  void SkipBytes(std::size_t byteCount) { static_cast<void>(ReadBytes(byteCount)); }

  std::int32_t ReadI32LE() {
    const unsigned char* const bytes = ReadBytes(4);
    return bytes == nullptr ? 0 : I32LEAt(bytes);
  }

  // The 32-bit little-endian two's-complement integer at `bytes`.
  static std::int32_t I32LEAt(const unsigned char* bytes) {
    const std::uint32_t value = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                                std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
    return static_cast<std::int32_t>(value);
  }

 private:
  const unsigned char* Fail() {
    at_ = end_;
    failed_ = true;
    return nullptr;
  }

  const unsigned char* at_ = nullptr;
  const unsigned char* end_ = nullptr;
  bool failed_ = false;
};
