#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace cs {

// One line read into a buffer of `window` bytes, the way the BBS's text files are read.
// `bytes` holds the bytes available from the current position (at most `window` are looked
// at). A CR directly followed by an LF inside the window ends the line; otherwise the value is
// all bytes taken (empty when the first is Ctrl-Z), and it is an error (end of file) when they
// fill less than the window. A longer line is thus read as several pieces.
struct LinePiece {
  std::string value;
  std::size_t consumed = 0;  // bytes to move past
  bool error = false;
};
LinePiece TakeLinePiece(std::string_view bytes, std::size_t window);

// A text file read piece by piece in constant memory.
class LinePieceReader {
 public:
  LinePieceReader(const std::filesystem::path& path, std::size_t window);
  bool IsOpen() const { return file_ != nullptr; }
  // The next piece; false on an error (end of file, or a read the system refused), with the
  // value as described above (empty when the read was refused).
  bool Read(std::string& value);

 private:
  struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
  };
  std::unique_ptr<std::FILE, Closer> file_;
  std::size_t window_;
  std::string buffer_;
  std::size_t start_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
};

}  // namespace cs
