#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace cs {

// The caller's record from EXITINFO.BBS. The door interprets the first 476 bytes; BBS
// packages write longer forms of the file (1493 and 2363 bytes are common) and read them back
// after the door, so every byte the door does not interpret, including those after the 476th,
// is carried through untouched.
class ExitInfoRecord {
 public:
  static constexpr std::size_t kSize = 476;
  static constexpr std::size_t kLogonPassword = 303;  // length byte + 15
  static constexpr std::size_t kLogonPasswordWidth = 15;
  static constexpr std::size_t kDataPhone = 319;   // length byte + 12
  static constexpr std::size_t kVoicePhone = 332;  // length byte + 12
  static constexpr std::size_t kPhoneWidth = 12;
  static constexpr std::size_t kFlags = 361;          // four flag sets
  static constexpr std::size_t kSecurityLevel = 373;  // unsigned 16-bit, little-endian
  static constexpr std::size_t kScreenLength = 389;   // unsigned 16-bit, little-endian

  ExitInfoRecord() { image_.fill(0); }

  // The 476-byte image and the bytes that followed it in the file.
  std::array<std::uint8_t, kSize>& Image() { return image_; }
  const std::array<std::uint8_t, kSize>& Image() const { return image_; }
  std::string& Tail() { return tail_; }
  const std::string& Tail() const { return tail_; }
  // The whole file as it is to be written back: the image, then the tail.
  std::string Bytes() const;
  void SetBytes(std::string_view file_bytes);  // at least kSize bytes

  std::string LogonPassword() const { return ReadText(kLogonPassword, kLogonPasswordWidth); }
  std::string DataPhone() const { return ReadText(kDataPhone, kPhoneWidth); }
  std::string VoicePhone() const { return ReadText(kVoicePhone, kPhoneWidth); }
  void SetDataPhone(std::string_view text) { WriteText(kDataPhone, kPhoneWidth, text); }
  void SetVoicePhone(std::string_view text) { WriteText(kVoicePhone, kPhoneWidth, text); }
  // Flag set 1..4.
  std::uint8_t Flags(int set) const { return image_[kFlags + static_cast<std::size_t>(set - 1)]; }
  void SetFlags(int set, std::uint8_t bits) {
    image_[kFlags + static_cast<std::size_t>(set - 1)] = bits;
  }
  std::uint16_t SecurityLevel() const { return ReadU16(kSecurityLevel); }
  void SetSecurityLevel(std::uint16_t level) { WriteU16(kSecurityLevel, level); }
  std::uint16_t ScreenLength() const { return ReadU16(kScreenLength); }

 private:
  std::string ReadText(std::size_t offset, std::size_t width) const;
  void WriteText(std::size_t offset, std::size_t width, std::string_view text);
  std::uint16_t ReadU16(std::size_t offset) const {
    return static_cast<std::uint16_t>(image_[offset] | (image_[offset + 1] << 8));
  }
  void WriteU16(std::size_t offset, std::uint16_t v) {
    image_[offset] = static_cast<std::uint8_t>(v & 0xFF);
    image_[offset + 1] = static_cast<std::uint8_t>(v >> 8);
  }

  std::array<std::uint8_t, kSize> image_;
  std::string tail_;
};

static_assert(ExitInfoRecord::kScreenLength + 2 <= ExitInfoRecord::kSize);

}  // namespace cs
