// A data directory per sync test: SyncTest gives each test directories
// with a sync.conf for a private server (dav_server.h), its password file,
// and helpers that put records into the store and read them back.
#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/sync/dav_server.h"

namespace sync_test {

class SyncTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A data directory synced with `server` (one made by NewDir).
  std::string NewDir(const DavServer& server, const std::string& password = "wonderland");
  // Records put into the store of `dir` as the windows write them.
  void AddEntry(const std::string& dir, const std::string& last, const std::string& first,
                const std::string& phone, const std::string& birthdate = "mm-dd-yy");
  void AddScheduleEntry(const std::string& dir, const std::string& date, const std::string& time,
                        const std::string& ampm, const std::string& name, const std::string& detail);
  // Several entries "Name0001".."NameNNNN", first name `first`, at once.
  void AddEntries(const std::string& dir, int count, const std::string& first);
  // The entry's telephone changed, or the entry and its birthday entry
  // deleted, as the entry form does.
  void ChangePhone(const std::string& dir, const std::string& last, const std::string& first,
                   const std::string& phone);
  void DeleteEntry(const std::string& dir, const std::string& last, const std::string& first);
  // A client with its contacts' birthday entries; "" leaves contact 2 empty.
  void AddClient(const std::string& dir, const std::string& client, const std::string& person1,
                 const std::string& birthdate1, const std::string& person2, const std::string& phone);
  void AddComment(const std::string& dir, const std::string& name, const std::string& date,
                  const std::string& detail);
  // The records of a kind as `orvalis-data dump` shows them, header left out.
  std::vector<std::string> Dump(const std::string& dir, const char* kind);
  // orvalis-data sync with these arguments.
  int Sync(std::vector<std::string> args);
  std::string out_, err_;

  std::vector<std::string> dirs_;
};

}  // namespace sync_test
