// The keyed-file engine: the one header the record layer sees.
//
// The engine stores fixed-length records in data files and keeps, for each
// data file, one key file holding a B+tree per key (layouts in format.h). It
// knows no record layout: the caller describes each file by its record
// length and key lengths and hands in the key values of every record.
//
// Files and keys share one number space (0 .. numbers-1): a data file takes
// a number and its keys the following ones. Every call returns 0 or a
// status of status.h; on failure failed_number() names the file or key.
//
// Promises:
//   - A change that returns 0 is on disk: its entry in the data file's redo
//     journal (journal.h) is synced before the call returns (unless syncing
//     is off), one sync per change; the data file itself is written in place
//     and synced at checkpoints and at a clean close. Before the first change
//     of a run reaches a file, its update mark is set and synced, so a crash
//     always leaves the mark set, and the replay of the journal (by
//     `orvalis-data rebuild`) makes every change wholly there or wholly
//     absent whatever sectors of the in-place writes reached the disk. Key
//     files are written through and synced at close.
//   - A change that fails with any status but kFileFailed was not made: the
//     data file is as it was, and no journal entry of it can be replayed.
//     kFileFailed means it may have been made: the writing back (or the
//     wipe of its journal entry) failed too, and the pair is set aside
//     (kFileFailed for the rest of the run, marks left set and journal kept:
//     the next start asks for a rebuild, whose replay settles it, wholly
//     there or wholly absent).
//   - Reads come from the data file as written in place: every change and
//     every undo goes through File::WriteAt of the data file before the call
//     returns, so a cache of the data file kept in step with those writes is
//     exact; the journal is never read while the files are open.
//   - Nothing read from disk is trusted: offsets, counts and nodes are
//     bounded, and damage gives a status, never a crash or a hang.
//   - Reads go through the files' views (file_io.h) where there are any, so
//     they cost no system call; every write goes through WriteAt, and a view
//     shows exactly the bytes the file holds, so no read can see what a
//     failed or undone change left in a cache. The files must not be cut
//     short by another program while open (the data file is locked).
//   - Creating never overwrites an existing file; new files are mode 0600.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/isam/file_io.h"
#include "data/isam/journal.h"
#include "data/isam/keyfile.h"
#include "data/isam/status.h"

namespace isam {

// ---- Syncing switches (process-wide) --------------------------------------

// On by default. Off: no fdatasync anywhere (tests and benchmarks only).
void SetSyncing(bool on);
bool Syncing();

// The syncs the engine performs; a debug switch may skip one of them to
// prove that a power-cut test notices the loss.
enum class SyncPoint {
  kNone,
  kDataMark,    // data file update mark, before the first change
  kKeyMark,     // key file update mark, before the first change
  kRecord,      // each change's journal entry (the data file without a journal)
  kCheckpoint,  // data file before the journal starts over
  kCreate,      // new files and their directory
  kCloseBeforeMark,  // data file at a clean close, before its mark is cleared
  kKeyHeaders,  // key file at a clean close: headers and nodes, before its mark is cleared
  kClose,       // files at a clean close, after the mark is cleared
};
void DebugSkipSync(SyncPoint point);  // kNone: skip nothing (the default)
// Syncs made so far by this process (files and directories), for benchmarks.
uint64_t SyncCount();

// The journal of a data file asks for a checkpoint once its entries pass
// this many bytes (tests set it small to cut power around checkpoints);
// 0 restores the default.
void SetCheckpointBytes(uint64_t bytes);
uint64_t CheckpointBytes();

// ---- Description of a file pair --------------------------------------------

struct FileDesc {
  std::string data_path;     // the ".dat" file
  std::string key_path;      // the ".idx" file; unused when key_lengths is empty
  int record_length = 0;     // 1 .. 65535
  int growth = 0;            // growth step in bytes (0: just enough)
  uint16_t mode = 0;         // mode in use (kModePermanent keeps the header's mode)
  std::vector<int> key_lengths;  // at most 4, each 1 .. kMaxKeyLength
  // Data of the stored definition block written at creation (empty: none).
  std::vector<uint8_t> definition;
};

class Engine {
 public:
  Engine();
  ~Engine();  // abandons open files (no header is written)
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Starts with `numbers` file numbers (kTooManyNumbers above 50,
  // kNumberLimit from 48) and key nodes of `node_size` bytes (only 512 is
  // supported). `node_buffers` is accepted and not needed: nodes and records
  // are read through the files' views, so the page cache is the cache.
  int Start(int node_buffers, int numbers, int node_size);
  bool started() const { return started_; }
  int numbers() const { return static_cast<int>(slots_.size()); }

  // Creates the data file and its key file (if it has keys), then closes
  // them. kExists when the data file exists (untouched) or when the key file
  // exists (the new data file is removed again); kCannotCreate otherwise.
  // On failure failed_number() is `number` for the data file, number + 1
  // for the key file.
  int Create(const FileDesc& desc, int number = -1);

  // Opens an existing pair with number `number` (or, for -1, the lowest free
  // run of 1 + keys numbers); `*assigned` receives the data file's number.
  // kNoFile when either file is missing. With `lock`, takes the exclusive
  // lock of the data file (kLocked when another process holds it).
  int Open(const FileDesc& desc, int number, bool lock, int* assigned);

  // Clean close of one data file (its key file first): returns the first
  // failure; the files are closed in any case.
  int Close(int datno);
  // Clean close of every open file; the engine stops. First failure.
  int CloseAll();
  // Drops every file without writing anything, as a killed process would;
  // the engine stops.
  void Abandon();

  // ---- Numbers ----
  // The lowest number starting a free run of `count` numbers, or -1.
  int FindFree(int count) const;
  enum class Kind { kNone, kData, kKey };
  Kind KindOf(int number) const;
  int DataOf(int keyno) const;        // REQUIRES: KindOf(keyno) == kKey
  int KeyIndex(int keyno) const;      // 0 for the first key of its file
  int KeyLength(int keyno) const;
  int KeyCount(int datno) const;
  int RecordLength(int datno) const;
  // The data of the stored definition block (empty when the file has none).
  const std::vector<uint8_t>& Definition(int datno) const;

  // ---- Records (datno: a data file; keys[i] the value of key i) ----
  // Reads the active record at `position`; kBadPosition when there is none.
  // A read that fails leaves `record` as it was.
  int Read(int datno, uint32_t position, uint8_t* record);
  // As Read, without the copy: `*record` points at the record's bytes,
  // good until the next call on this engine.
  int ReadView(int datno, uint32_t position, const uint8_t** record);
  // Adds a record and its keys. Every key is checked first: kDuplicate (with
  // failed_number() the key) changes nothing.
  int Add(int datno, const uint8_t* record, const uint8_t* const* keys, uint32_t* position);
  // Replaces the record at `position`; only keys whose value changes are
  // touched. kDuplicate changes nothing.
  int Rewrite(int datno, uint32_t position, const uint8_t* record,
              const uint8_t* const* old_keys, const uint8_t* const* new_keys);
  // Deletes the record at `position` and its key entries; kChainHead when it
  // already heads the deleted chain.
  int Delete(int datno, uint32_t position, const uint8_t* const* keys);
  // Number of active records, from the header.
  uint32_t Count(int datno) const;

  // ---- Keys ----
  // With a cursor, a kGreater or kLess seek from the entry where the last
  // seek through that cursor ended continues from its leaf (see KeyCursor).
  int Seek(int keyno, SeekMode mode, const uint8_t* key, uint8_t* found, uint32_t* position,
           KeyCursor* cursor = nullptr);
  // The next (forward) or previous step of a walk from the entry of the
  // record at `from`, when `cursor` still points at it: as Seek kGreater or
  // kLess from that record's key value, without the value. *stale, and
  // nothing done, when the cursor cannot tell; the caller then seeks.
  int StepFrom(int keyno, bool forward, uint32_t from, uint8_t* found, uint32_t* position,
               KeyCursor* cursor, bool* stale);

  // Visits every block of the record area in file order: position, kind
  // (0 active, 1 deleted, 2 resource), bytes (record length, or the block's
  // length for a resource). Stops early when `visit` returns false. Returns
  // kBadHeader or a read status if the area is damaged.
  int Scan(int datno, const std::function<bool(uint32_t, int, const uint8_t*, uint32_t)>& visit);

  int failed_number() const { return failed_; }

 private:
  struct DataFile;
  struct Slot {
    Kind kind = Kind::kNone;
    int datno = -1;  // for a key: its data file
    int key_index = 0;
  };

  int Fail(int number, int status);
  bool FreeRun(int at, int count) const;
  DataFile* Data(int datno) const;
  int MarkData(DataFile* df);
  int WriteDataHeader(DataFile* df, const Header& h);
  int ExtendTo(DataFile* df, Header* h, uint32_t new_logical);
  int CheckRecordPos(const DataFile* df, uint32_t pos) const;
  int SetAside(DataFile* df, int status);
  int BeginChange(DataFile* df, int datno);
  int Commit(DataFile* df, const std::vector<JournalRange>& ranges,
             const std::vector<JournalRange>& undo, bool* absent);
  int CloseFile(int datno, bool clean);
  // After a step: the records of the next steps touched, several at a time.
  void ReadAhead(DataFile* df, KeyCursor* cursor, bool forward);

  bool started_ = false;
  uint64_t session_ = 0;  // names this run in the journals
  uint64_t changes_ = 0;  // change numbers of the journal entries, all files
  int node_buffers_ = 10;
  int failed_ = 0;
  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<DataFile>> files_;  // indexed by data number
};

}  // namespace isam
