/*
 * Reads BBS text files in fixed-width pieces. LinePieceReader keeps a buffer of file bytes at
 * least one window ahead of its position, and TakeLinePiece cuts each piece from that buffer.
 */
#include "door/bbsfiles/line_reader.h"

#include <algorithm>

#include "platform/files.h"

namespace cs {

namespace {
constexpr char kCtrlZ = 26;
// Bytes fetched from the file at a time; the pieces are cut from this buffer.
constexpr std::size_t kChunk = 4096;
}  // namespace

LinePiece TakeLinePiece(std::string_view bytes, std::size_t window) {
  const std::string_view seen = bytes.substr(0, std::min(bytes.size(), window));
  LinePiece piece;
  // A CR LF must lie wholly inside the window. With window 45 and a CR at index 44, the piece is
  // all 45 bytes, CR included, and the next piece starts with the LF. A lone LF never ends a
  // piece.
  for (std::size_t i = 0; i + 1 < seen.size(); ++i) {
    if (seen[i] == '\r' && seen[i + 1] == '\n') {
      piece.value.assign(seen.substr(0, i));
      piece.consumed = i + 2;
      return piece;
    }
  }
  piece.consumed = seen.size();
  if (!seen.empty() && seen.front() != kCtrlZ) piece.value.assign(seen);
  piece.error = seen.size() < window;
  return piece;
}

LinePieceReader::LinePieceReader(const std::filesystem::path& path, std::size_t window)
    : file_(OpenRegularFileForReading(path)), window_(window) {}

bool LinePieceReader::Read(std::string& value) {
  value.clear();
  if (!file_ || failed_) return false;
  // Keep at least one window ahead of the position, unless the file has ended.
  if (buffer_.size() - start_ < window_ && !at_end_) {
    // Dropping the consumed bytes first keeps the buffer under one window plus max(kChunk,
    // window_) bytes.
    buffer_.erase(0, start_);
    start_ = 0;
    const std::size_t want = std::max(kChunk, window_);
    const std::size_t have = buffer_.size();
    buffer_.resize(have + want);
    const std::size_t got = std::fread(buffer_.data() + have, 1, want, file_.get());
    buffer_.resize(have + got);
    if (got < want) {
      if (std::ferror(file_.get())) {
        failed_ = true;
        return false;
      }
      at_end_ = true;
    }
  }
  LinePiece piece = TakeLinePiece(std::string_view(buffer_).substr(start_), window_);
  start_ += piece.consumed;
  value = std::move(piece.value);
  return !piece.error;
}

}  // namespace cs
