#pragma once
// The data sets of one demo-host user: what IND$FILE stores and LISTCAT lists.
//
// Names are kept as the host shows them: a TSO data set name fully qualified in capitals
// ("IBMUSER.REPORT.TEXT", a member as "IBMUSER.SRC(MAIN)"), a CMS file as "FN FT FM". Records
// hold host bytes (EBCDIC for text sent with ASCII, anything for binary). The store is bounded:
// a user holds at most kCapacity bytes of records unless told otherwise.
//
//   DataSetStore store;
//   DataSet& ds = store.create("IBMUSER.NOTES");
//   ds.records.push_back(...);
//   for (const std::string& line : store.listing()) show(line);
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace demohost {

struct DataSet {
  char recfm = 'V';      // F, V or U
  uint32_t lrecl = 255;  // longest record
  uint32_t blksize = 0;  // 0: not given
  uint32_t primarySpace = 0;
  uint32_t secondarySpace = 0;
  std::string spaceUnit;  // "TRACKS", "CYLINDERS", "AVBLOCK(n)" or empty
  std::vector<std::string> records;

  uint64_t size() const;
};

class DataSetStore {
 public:
  static constexpr uint64_t kCapacity = 64ull << 20;
  explicit DataSetStore(uint64_t capacity = kCapacity) : capacity_(capacity) {}

  // Returns the data set, or nullptr when there is none of that name.
  const DataSet* find(const std::string& name) const;
  // Replaces any data set of that name with the given one; false (and nothing changed) when
  // the store would then hold more than its capacity.
  bool put(const std::string& name, DataSet dataSet);
  // Bytes the store can still take.
  uint64_t room() const;

  // One line per data set in name order: "NAME  RECFM-V LRECL-255 RECORDS-12".
  std::vector<std::string> listing() const;

 private:
  uint64_t capacity_;
  std::map<std::string, DataSet> sets_;
  uint64_t used_ = 0;
};

// Each user's data sets for the life of the host: every session of a user works on the same
// store, and each user's store has the capacity of one.
class UserDataSets {
 public:
  DataSetStore& of(const std::string& user) { return stores_[user]; }

 private:
  std::map<std::string, DataSetStore> stores_;
};

}  // namespace demohost
