// Names of the engine's statuses.
#include "data/isam/status.h"

namespace isam {

// Maps a status number to a fixed English phrase through one switch, with no state and no
// allocation. The phrases are string literals, so a caller may keep the pointer and must not free
// or change it. The parameter is a plain int, so numbers outside the enum are accepted: 601 gives
// "read failed", while 5 ends at the default. For the same reason a compiler's enum check does not
// report a status added without a case.
const char* StatusName(int status) {
  switch (status) {
    case kOk: return "success";
    case kDuplicate: return "duplicate key value";
    case kNoFile: return "file does not exist";
    case kNotClosed: return "file was changed and not closed (update mark set)";
    case kCannotCreate: return "file cannot be created";
    case kExists: return "file already exists";
    case kBadChain: return "deleted-record chain is damaged";
    case kChainHead: return "record already heads the deleted chain";
    case kBadVersion: return "format version is not 129";
    case kWrongKind: return "number of the wrong kind";
    case kNoCurrent: return "no current record";
    case kNotFound: return "no record found";
    case kTooManyNumbers: return "more than 50 file numbers";
    case kAddMarked: return "record begins with a deleted or resource mark";
    case kNotSetKey: return "key is not that of the active set";
    case kNumberLimit: return "48 or more file numbers";
    case kRewriteMarked: return "rewrite of a record beginning with a mark";
    case kReadFailed: return "read failed";
    case kWriteFailed: return "write failed";
    case kSyncFailed: return "sync failed";
    // WriteStatus folds ENOSPC, EDQUOT and EFBIG into this status, so an exceeded quota or file
    // size limit gets the same text.
    case kDiskFull: return "disk full";
    case kTruncated: return "file is shorter than its header says";
    case kBadHeader: return "header is damaged";
    case kBadNode: return "key node is damaged";
    case kHeaderMismatch: return "header does not match the file definition";
    case kLocked: return "file is in use by another process";
    case kBadNumber: return "file number out of range or in use";
    case kBadPosition: return "key points at no record";
    case kOpenFailed: return "file cannot be opened";
    case kNoMemory: return "out of memory";
    case kCloseFailed: return "close failed";
    case kFileTooLarge: return "file too large";
    case kNotStarted: return "engine not started";
    case kBadArgument: return "bad argument";
    case kFileFailed: return "file set aside after an earlier failure (rebuild it)";
    // Keeps the result non-null for a number without a case, so callers can print it directly.
    default: return "unknown status";
  }
}

}  // namespace isam
