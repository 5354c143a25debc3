#pragma once

#include <optional>

namespace cs {

// A key as the PC keyboard delivers it: a character, or 0 with the scan code of an extended key.
struct Key {
  int ch = 0;    // 1..255 for a character key, 0 for an extended key
  int scan = 0;  // scan code of an extended key (or of the character key, where known)

  bool extended() const { return ch == 0; }
  friend bool operator==(const Key&, const Key&) = default;
};

// Scan codes of the extended keys the programs use.
inline constexpr int kScanUp = 72;
inline constexpr int kScanDown = 80;
inline constexpr int kScanLeft = 75;
inline constexpr int kScanRight = 77;
inline constexpr int kScanHome = 71;
inline constexpr int kScanEnd = 79;
inline constexpr int kScanPgUp = 73;
inline constexpr int kScanPgDn = 81;
inline constexpr int kScanInsert = 82;
inline constexpr int kScanDelete = 83;
inline constexpr int kScanF1 = 59;
inline constexpr int kScanCtrlLeft = 115;
inline constexpr int kScanCtrlRight = 116;
inline constexpr int kScanCtrlEnd = 117;
inline constexpr int kScanCtrlHome = 119;
inline constexpr int kScanAltC = 46;
inline constexpr int kScanAltH = 35;
inline constexpr int kScanAltA = 30;
inline constexpr int kScanAltS = 31;
inline constexpr int kScanAltX = 45;

inline constexpr Key kAltC{0, kScanAltC};
inline constexpr Key kAltH{0, kScanAltH};
inline constexpr Key kAltA{0, kScanAltA};
inline constexpr Key kAltS{0, kScanAltS};
inline constexpr Key kAltX{0, kScanAltX};
inline constexpr Key kUp{0, kScanUp};
inline constexpr Key kDown{0, kScanDown};
inline constexpr Key kLeft{0, kScanLeft};
inline constexpr Key kRight{0, kScanRight};
inline constexpr Key kHome{0, kScanHome};
inline constexpr Key kEnd{0, kScanEnd};
inline constexpr Key kPgUp{0, kScanPgUp};
inline constexpr Key kInsert{0, kScanInsert};
inline constexpr Key kDelete{0, kScanDelete};
inline constexpr Key kF1{0, kScanF1};
inline constexpr Key kCtrlLeft{0, kScanCtrlLeft};
inline constexpr Key kCtrlRight{0, kScanCtrlRight};
inline constexpr Key kCtrlEnd{0, kScanCtrlEnd};
inline constexpr Key kCtrlHome{0, kScanCtrlHome};

inline constexpr int kEnter = 13;
inline constexpr int kEsc = 27;
inline constexpr int kBackspace = 8;
// ENTER and ESC as the PC keyboard gives them, with their scan codes.
inline constexpr Key kEnterKey{kEnter, 28};
inline constexpr Key kEscKey{kEsc, 1};

// The local keyboard. Reads never block for long: a read that finds no key returns nothing
// (the real keyboard may wait up to one clock tick for one, so that waiting costs no CPU).
class Keyboard {
 public:
  virtual ~Keyboard() = default;
  virtual std::optional<Key> ReadKey() = 0;
  // The next key without taking it.
  virtual std::optional<Key> PeekKey() = 0;
  // The keyboard has gone for good (the sysop's terminal hung up): no key will ever come.
  virtual bool Gone() { return false; }
};

}  // namespace cs
