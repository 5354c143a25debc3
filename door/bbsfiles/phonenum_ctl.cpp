#include "door/bbsfiles/phonenum_ctl.h"

#include "door/bbsfiles/line_reader.h"
#include "platform/files.h"

namespace cs {

namespace {

// PHONENUM.CTL is read in pieces of at most this many bytes, the line end included.
constexpr std::size_t kPhoneNumCtlReadWindow = 45;
// An empty entry stands for a character no number holds, so that it matches nothing.
constexpr std::string_view kNoEntry = "\xCD";

}  // namespace

std::string_view PhoneNumCtlLabel(std::string_view entry, std::string_view data_number,
                                  std::string_view voice_number) {
  if (entry.empty()) entry = kNoEntry;
  const bool data = data_number.find(entry) != std::string_view::npos;
  const bool voice = voice_number.find(entry) != std::string_view::npos;
  if (data && voice) return "VOICE & DATA";
  if (data) return "DATA";
  if (voice) return "VOICE";
  return {};
}

std::string_view FindInPhoneNumCtl(const std::filesystem::path& path, std::string_view data_number,
                                   std::string_view voice_number) {
  if (!FileExists(path)) return {};
  LinePieceReader reader(path, kPhoneNumCtlReadWindow);
  std::string entry;
  for (;;) {
    // The piece that ends the file is tested too, line end or not.
    const bool more = reader.Read(entry);
    const std::string_view label = PhoneNumCtlLabel(entry, data_number, voice_number);
    if (!label.empty()) return label;
    if (!more) return {};
  }
}

}  // namespace cs
