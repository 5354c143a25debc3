#include "door/base/exit_info_record.h"

#include <algorithm>

namespace cs {

std::string ExitInfoRecord::Bytes() const {
  std::string out(reinterpret_cast<const char*>(image_.data()), kSize);
  out += tail_;
  return out;
}

void ExitInfoRecord::SetBytes(std::string_view file_bytes) {
  image_.fill(0);
  const std::size_t n = std::min(file_bytes.size(), kSize);
  std::copy_n(file_bytes.begin(), n, image_.begin());
  tail_ = file_bytes.size() > kSize ? std::string(file_bytes.substr(kSize)) : std::string();
}

// A length byte, then the characters; a length larger than the field takes the whole field.
std::string ExitInfoRecord::ReadText(std::size_t offset, std::size_t width) const {
  const std::size_t len = std::min<std::size_t>(image_[offset], width);
  return std::string(reinterpret_cast<const char*>(&image_[offset + 1]), len);
}

// Stores the length and the text, filled up with blanks to the field's width.
void ExitInfoRecord::WriteText(std::size_t offset, std::size_t width, std::string_view text) {
  const std::size_t len = std::min(text.size(), width);
  image_[offset] = static_cast<std::uint8_t>(len);
  for (std::size_t i = 0; i < width; ++i)
    image_[offset + 1 + i] = i < len ? static_cast<std::uint8_t>(text[i]) : std::uint8_t{' '};
}

}  // namespace cs
