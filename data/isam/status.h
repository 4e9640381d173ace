// Statuses of the keyed-file engine. 0 is success; every other value names
// one failure. The small numbers are those the record layer's callers act
// on; the 600s are the engine's own (I/O failures and damaged files), passed
// on unchanged by the record layer.
#pragma once

namespace isam {

enum Status : int {
  kOk = 0,
  kDuplicate = 2,         // the key already holds this value (unique keys)
  kNoFile = 12,           // the file does not exist
  kNotClosed = 14,        // update mark set: changed and not closed afterwards
  kCannotCreate = 17,     // a file cannot be created
  kExists = 19,           // creating found the file already there
  kBadChain = 31,         // the deleted-record chain points at a non-deleted block
  kChainHead = 32,        // deleting the record that already heads the chain
  kBadVersion = 43,       // format version is not 129
  kWrongKind = 48,        // a key number where a data file is needed, or not open
  kNoCurrent = 100,       // (record layer) no current record
  kNotFound = 101,        // no key value satisfies the search
  kTooManyNumbers = 104,  // more than 50 file numbers asked for
  kAddMarked = 114,       // (record layer) record begins with 0xFF or 0xFE
  kNotSetKey = 118,       // (record layer) step on a key other than the set's
  kNumberLimit = 182,     // 48 to 50 file numbers asked for
  kRewriteMarked = 1265,  // (record layer) rewrite of a record beginning with 0xFF/0xFE

  kReadFailed = 601,      // the file system refused a read
  kWriteFailed = 602,     // the file system refused a write
  kSyncFailed = 603,      // fdatasync failed: the change may not be on disk
  kDiskFull = 604,        // no space left (ENOSPC, EDQUOT, EFBIG)
  kTruncated = 605,       // the file is shorter than its header says
  kBadHeader = 606,       // header fields out of bounds or contradicting each other
  kBadNode = 607,         // a key node is damaged (checksum, kind, count, pointer)
  kHeaderMismatch = 608,  // header contradicts the definition (record/key length, type)
  kLocked = 609,          // another process holds the file's lock
  kBadNumber = 610,       // the number is out of range or already in use
  kBadPosition = 611,     // a key points outside the record area or at a non-record
  kOpenFailed = 612,      // the file exists but cannot be opened (permissions, ...)
  kNoMemory = 613,
  kCloseFailed = 614,
  kFileTooLarge = 615,    // positions are 32-bit: the file cannot grow further
  kNotStarted = 616,      // the engine was not started, or started twice
  kBadArgument = 617,     // a null pointer, a length out of range, an unusable node size
  kFileFailed = 618,      // an earlier failure set this file aside until a rebuild
};

// A short English name for a status, for messages of tools and tests.
const char* StatusName(int status);

}  // namespace isam
