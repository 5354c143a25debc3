#include "door/console/text_file.h"

#include <cstdio>
#include <memory>
#include <system_error>

#include "door/console/input.h"
#include "door/console/output.h"
#include "door/console/status_line.h"
#include "door/modem/modem.h"
#include "platform/files.h"

namespace cs {

namespace {

constexpr std::size_t kPieceLength = 1000;
constexpr char kCtrlZ = 26;

// What one read of a piece found after it.
enum class PieceEnd { More, EndOfFile, Fault };

// The file as a stream of bytes with room to give back the two a line end may need.
class Reader {
 public:
  explicit Reader(std::FILE* f) : f_(f) {}
  ~Reader() { std::fclose(f_); }
  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;

  int Get() {
    if (held_ != EOF) {
      const int c = held_;
      held_ = EOF;
      return c;
    }
    return std::fgetc(f_);
  }
  int Peek() {
    held_ = Get();
    return held_;
  }
  // Gives back `first` to be read again before the byte held by Peek.
  void GiveBack(int first) {
    if (held_ != EOF) std::ungetc(held_, f_);
    held_ = first;
  }
  bool Failed() const { return std::ferror(f_) != 0; }

 private:
  std::FILE* f_;
  int held_ = EOF;
};

// Reads the next line, or the next 1000 characters of a longer one, without its line end.
// Returns More while more follows, EndOfFile when this read reached the end of the file (the
// piece is still the file's last), or Fault. A line ends at LF; a CR just before it
// belongs to the line end. A line end right after a full piece is taken with that piece.
PieceEnd ReadPiece(Reader& in, std::string& piece) {
  piece.clear();
  for (;;) {
    const int c = in.Get();
    if (c == EOF) return in.Failed() ? PieceEnd::Fault : PieceEnd::EndOfFile;
    if (c == '\n') {
      if (!piece.empty() && piece.back() == '\r') piece.pop_back();
      return PieceEnd::More;
    }
    if (piece.size() == kPieceLength) {
      if (c == '\r') {
        if (in.Peek() == '\n') {
          in.Get();
          return PieceEnd::More;
        }
      }
      in.GiveBack(c);
      return PieceEnd::More;
    }
    piece += static_cast<char>(c);
  }
}

// Sends the file piece by piece as raw text, each with a line end. A failed read shows as an
// empty line and ends the text; so does Ctrl-Z at the start of a piece. Returns Shown or
// ReadFault for how the text ended, NoAnswer when the carrier was lost while it was sent.
// LocalMode is read afresh each time: a sysop's hot key may change it during the sending.
TextFileResult SendPieces(Door& door, Reader& file) {
  PieceEnd end = PieceEnd::More;
  std::string piece;
  while (end == PieceEnd::More) {
    end = ReadPiece(file, piece);
    if (end == PieceEnd::Fault) piece.clear();
    if (!piece.empty() && piece.front() == kCtrlZ) {
      piece.clear();
      end = PieceEnd::EndOfFile;
    }
    SendRaw(door, piece + "\r\n");
    if (!door.session.LocalMode && !CarrierPresent(door)) return TextFileResult::NoAnswer;
  }
  return end == PieceEnd::Fault ? TextFileResult::ReadFault : TextFileResult::Shown;
}

// Waits for ENTER from either side for 120 seconds after the last key; any key restarts the
// limit. False when the time ran out or the carrier was lost.
bool WaitForEnterAfterText(Door& door) {
  Machine& m = door.machine;
  door.WaitStart = NowSeconds(door);
  door.InactivityLimit = 120;
  for (;;) {
    int key = -1;
    if (std::optional<Key> k = ReadWaitKey(door)) {
      key = k->ch;
      door.WaitStart = NowSeconds(door);
    } else if (!door.session.LocalMode) {
      if (m.serial.Available() > 0) {
        key = m.serial.ReadChar();
        door.WaitStart = NowSeconds(door);
      }
      if (!CarrierPresent(door)) return false;
    }
    if (ElapsedSeconds(door, door.WaitStart) >= door.InactivityLimit) return false;
    RefreshStatusLine(door);
    if (key == kEnter) {
      if (!door.session.LocalMode) m.serial.DiscardInput();
      return true;
    }
  }
}

}  // namespace

TextFileResult ShowTextFile(Door& door, const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return TextFileResult::NotFound;
  if (std::filesystem::is_directory(path, ec)) return TextFileResult::NotReadable;
  std::FILE* opened = OpenRegularFileForReading(path);
  if (!opened) return TextFileResult::NotReadable;
  auto file = std::make_unique<Reader>(opened);

  if (!door.session.LocalMode) door.machine.serial.DiscardInput();
  const TextFileResult sent = SendPieces(door, *file);
  if (sent == TextFileResult::NoAnswer) return sent;
  file.reset();
  return WaitForEnterAfterText(door) ? sent : TextFileResult::NoAnswer;
}

}  // namespace cs
