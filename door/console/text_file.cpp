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
// Error codes of the file reader, as DOS numbers them.
constexpr int kFileNotFound = 2;
constexpr int kAccessDenied = 5;
constexpr int kReadFault = 30;
constexpr int kEndOfFile = -1;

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
// Returns 0 while more follows, kEndOfFile when this read reached the end of the file (the
// piece is still the file's last), or an error code. A line ends at LF; a CR just before it
// belongs to the line end. A line end right after a full piece is taken with that piece.
int ReadPiece(Reader& in, std::string& piece) {
  piece.clear();
  for (;;) {
    const int c = in.Get();
    if (c == EOF) return in.Failed() ? kReadFault : kEndOfFile;
    if (c == '\n') {
      if (!piece.empty() && piece.back() == '\r') piece.pop_back();
      return 0;
    }
    if (piece.size() == kPieceLength) {
      if (c == '\r') {
        if (in.Peek() == '\n') {
          in.Get();
          return 0;
        }
      }
      in.GiveBack(c);
      return 0;
    }
    piece += static_cast<char>(c);
  }
}

}  // namespace

int ShowTextFile(Door& door, const std::filesystem::path& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return kFileNotFound;
  if (std::filesystem::is_directory(path, ec)) return kAccessDenied;
  std::FILE* opened = OpenRegularFileForReading(path);
  if (!opened) return kAccessDenied;
  auto file = std::make_unique<Reader>(opened);

  Machine& m = door.machine;
  // LocalMode is read afresh each time: a sysop's hot key may change it during the wait.
  const bool& local = door.session.LocalMode;
  if (!local) m.serial.DiscardInput();

  int status = 0;
  std::string piece;
  while (status == 0) {
    status = ReadPiece(*file, piece);
    // A failed read shows as an empty line; Ctrl-Z at the start of a piece ends the text.
    if (status > 0) piece.clear();
    if (!piece.empty() && piece.front() == kCtrlZ) {
      piece.clear();
      status = kEndOfFile;
    }
    SendRaw(door, piece + "\r\n");
    if (!local && !CarrierPresent(door)) status = 1;
  }
  file.reset();
  if (status == 1) return status;

  door.WaitStart = NowSeconds(door);
  door.InactivityLimit = 120;
  for (;;) {
    int key = -1;
    if (std::optional<Key> k = ReadWaitKey(door)) {
      key = k->ch;
      door.WaitStart = NowSeconds(door);
    } else if (!local) {
      if (m.serial.Available() > 0) {
        key = m.serial.ReadChar();
        door.WaitStart = NowSeconds(door);
      }
      if (!CarrierPresent(door)) return 1;
    }
    if (ElapsedSeconds(door, door.WaitStart) >= door.InactivityLimit) return 1;
    RefreshStatusLine(door);
    if (key == kEnter) {
      if (!local) m.serial.DiscardInput();
      return status;
    }
  }
}

}  // namespace cs
