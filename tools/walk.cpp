/*
 * Splits a data file into its blocks from front to back and checks its structure on the way. The
 * header is decoded first; only if its version, type and record length fit is the record area
 * walked, up to a limit drawn from the header's ends and the real file size. The first byte at
 * each position decides the kind of block, whose bytes are fetched through one buffered window and
 * handed to the visitor. Inconsistencies become texts in the result, while the return value is
 * kept for failed reads, so callers need to look at both.
 */
#include "tools/walk.h"

#include <algorithm>
#include <cstdio>

namespace datatool {
namespace {

// Sequential reads through one window of the file.
class Reader {
 public:
  explicit Reader(isam::File* file) : file_(file) {}

  // Points *out at n bytes from pos; false with *err on a failed read, or
  // when the file holds fewer bytes.
  bool Get(uint64_t pos, size_t n, const uint8_t** out, int* err) {
    // Refills only when the range is not wholly inside the window, and then from `pos` on, which
    // suits forward reading. A refill overwrites the buffer, so a pointer from an earlier call is
    // good only until the next one.
    if (pos < start_ || pos + n > start_ + have_) {
      size_t want = std::max(n, size_t(1) << 16);
      buf_.resize(want);
      size_t got = 0;
      *err = file_->ReadAt(pos, buf_.data(), want, &got);
      start_ = pos;
      // After a failed read the window counts as empty, so its contents are not served later.
      have_ = *err == 0 ? got : 0;
      if (*err != 0 || got < n) return false;
    }
    *out = buf_.data() + (pos - start_);
    return true;
  }

 private:
  isam::File* file_;
  std::vector<uint8_t> buf_;
  uint64_t start_ = 0;
  size_t have_ = 0;
};

// The arguments are widened to unsigned long long, so every placeholder in `fmt` must be %llu.
// Text beyond 255 characters is cut off.
std::string Format(const char* fmt, unsigned long long a, unsigned long long b = 0,
                   unsigned long long c = 0) {
  char line[256];
  std::snprintf(line, sizeof line, fmt, a, b, c);
  return line;
}

}  // namespace

// `visit` may be empty, which just counts and checks; when it returns false the walk stops with 0.
// Block::bytes points into the reader's window, so a visitor must copy what it wants to keep.
int WalkDataFile(isam::File* file, uint32_t reclen, WalkResult* r,
                 const std::function<bool(const Block&)>& visit, bool past_logical_end) {
  *r = WalkResult();
  int err = file->Size(&r->file_size);
  if (err != 0) return err;
  uint8_t raw[isam::kHeaderSize];
  size_t got = 0;
  err = file->ReadAt(0, raw, sizeof raw, &got);
  if (err != 0) return err;
  if (got < sizeof raw) {
    r->problems.push_back(Format("file is %llu bytes, shorter than its 128-byte header",
                                 r->file_size));
    return 0;
  }
  r->header = isam::DecodeHeader(raw);
  const isam::Header& h = r->header;
  if (h.version != isam::kFormatVersion)
    r->problems.push_back(Format("header: format version %llu, not 129", h.version));
  if (h.file_type != isam::kTypeData)
    r->problems.push_back(Format("header: file type %llu, not 0 (data file)", h.file_type));
  if (h.record_length != reclen)
    r->problems.push_back(Format("header: record length %llu, the schema's is %llu",
                                 h.record_length, reclen));
  if (h.node_size != 0)
    r->problems.push_back(Format("header: node size %llu, not 0", h.node_size));
  // A wrong node size is reported but does not stop the walk, since only these fields decide how
  // the blocks are laid out.
  r->header_usable = h.version == isam::kFormatVersion && h.file_type == isam::kTypeData &&
                     h.record_length == reclen && reclen > 0;
  if (!r->header_usable) return 0;

  r->area_start = isam::HeaderArea(reclen);
  // The logical end is the position of the last byte, so one is added; in 64 bits the largest
  // 32-bit value does not wrap to 0.
  uint64_t end = uint64_t(h.logical_end) + 1;
  if (end < r->area_start) {
    r->problems.push_back(Format("header: logical end %llu lies inside the header area (%llu bytes)",
                                 h.logical_end, r->area_start));
    end = r->area_start;
  }
  if (end > r->file_size) {
    r->problems.push_back(Format("header: logical end %llu, but the file has only %llu bytes",
                                 h.logical_end, r->file_size));
    // If the file stops inside the header area, the limit equals the area's start and the loop
    // does not run.
    end = std::max<uint64_t>(r->file_size, r->area_start);
  }
  if (h.physical_end < h.logical_end)
    r->problems.push_back(Format("header: physical end %llu lies before the logical end %llu",
                                 h.physical_end, h.logical_end));
  else if (uint64_t(h.physical_end) + 1 > r->file_size)
    r->problems.push_back(Format("header: physical end %llu, but the file has only %llu bytes",
                                 h.physical_end, r->file_size));
  // With logical end 9999, physical end 19999 and a file of 15000 bytes, the limit becomes 15000
  // instead of 10000.
  if (past_logical_end && h.physical_end > h.logical_end)
    end = std::max<uint64_t>(end, std::min<uint64_t>(uint64_t(h.physical_end) + 1, r->file_size));
  r->end = static_cast<uint32_t>(end);

  Reader reader(file);
  uint64_t pos = r->area_start;
  r->walked_end = r->area_start;
  while (pos < end) {
    uint64_t left = end - pos;
    const uint8_t* p = nullptr;
    // Assumes a record of `reclen` bytes; only a resource block brings its own length.
    Block b{static_cast<uint32_t>(pos), BlockKind::kActive, reclen, nullptr};
    const char* damage = nullptr;
    if (!reader.Get(pos, 1, &p, &err)) {
      if (err != 0) return err;
      damage = "cannot be read";
    } else if (p[0] == isam::kResourceMark) {
      b.kind = BlockKind::kResource;
      if (left < isam::kResourceHeader || !reader.Get(pos, isam::kResourceHeader, &p, &err)) {
        if (err != 0) return err;
        damage = "holds an incomplete block";
      } else if (p[1] != isam::kResourceMark) {
        damage = "holds a block that begins with 0xFE but is no resource block";
      } else {
        b.length = isam::Get32(p + 2);
        // The stored length includes the block's header, so a smaller value is impossible; the
        // lower bound also ensures that `pos` moves on.
        if (b.length < isam::kResourceHeader || b.length > isam::kMaxResourceLength ||
            b.length > left)
          damage = "holds a resource block of impossible length";
      }
    } else {
      // Any first byte other than the two marks counts as an active record; its fields are not
      // examined here.
      b.kind = p[0] == isam::kDeletedMark ? BlockKind::kDeleted : BlockKind::kActive;
      if (reclen > left) damage = "holds an incomplete record";
    }
    // Fetches the whole block, as `p` so far covers only its first bytes. A short read leaves
    // `err` at 0 and is treated as damage.
    if (damage == nullptr && !reader.Get(pos, b.length, &p, &err)) {
      if (err != 0) return err;
      damage = "cannot be read";
    }
    if (damage != nullptr && pos > h.logical_end) {
      // Past the logical end a short tail of fill ends the walk quietly.
      const uint8_t* tail = nullptr;
      size_t n = static_cast<size_t>(std::min<uint64_t>(left, reclen));
      if (reader.Get(pos, n, &tail, &err) &&
          std::all_of(tail, tail + n, [](uint8_t c) { return c == isam::kDeletedMark; }))
        break;
      if (err != 0) return err;
    }
    if (damage != nullptr && left >= reclen && reader.Get(pos, reclen, &p, &err)) {
      // One record's worth set aside; the next block starts on the grid.
      r->problems.push_back(Format("record area: position %llu ", pos) + damage +
                            Format("; the %llu bytes there are not a record", reclen));
      // Drops the kind and length guessed above: with records of 200 bytes, a bad resource length
      // at 1000 gives a damaged block of 200 bytes, and the walk resumes at 1200.
      b.kind = BlockKind::kDamaged;
      b.length = reclen;
      b.bytes = p;
      ++r->damaged;
      pos += reclen;
      r->walked_end = static_cast<uint32_t>(pos);
      if (visit && !visit(b)) return 0;
      continue;
    }
    if (err != 0) return err;
    // Less than one record is left or readable, so there is no next position to resume from;
    // walked_end stays at the end of the last block.
    if (damage != nullptr) {
      r->area_damaged = true;
      r->problems.push_back(Format("record area: position %llu ", pos) + damage +
                            Format("; the %llu bytes from there to the logical end are not walked",
                                   end - pos));
      break;
    }
    b.bytes = p;
    switch (b.kind) {
      case BlockKind::kActive: ++r->active; break;
      case BlockKind::kDeleted: ++r->deleted; break;
      case BlockKind::kResource: ++r->resources; break;
      case BlockKind::kDamaged: break;
    }
    pos += b.length;
    // Set before the visitor runs, so the block on which it stops is included here and in the
    // counts.
    r->walked_end = static_cast<uint32_t>(pos);
    if (visit && !visit(b)) return 0;
  }
  return 0;
}

}  // namespace datatool
