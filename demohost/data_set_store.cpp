/*
 * Keeps a user's data sets in a map ordered by name and their total record bytes in used_, which
 * put() alone updates, so that room() answers without a recount.
 */
#include "demohost/data_set_store.h"

namespace demohost {

uint64_t DataSet::size() const {
  uint64_t n = 0;
  for (const std::string& r : records) n += r.size();
  return n;
}

const DataSet* DataSetStore::find(const std::string& name) const {
  auto it = sets_.find(name);
  return it == sets_.end() ? nullptr : &it->second;
}

bool DataSetStore::put(const std::string& name, DataSet dataSet) {
  const DataSet* old = find(name);
  // The bytes of a replaced data set count as free: with capacity 100, used_ 90 and an old size of
  // 40, a new size of 50 just fits.
  uint64_t without = used_ - (old ? old->size() : 0);
  uint64_t size = dataSet.size();
  if (without + size > capacity_) return false;
  sets_[name] = std::move(dataSet);
  used_ = without + size;
  return true;
}

uint64_t DataSetStore::room() const {
  return capacity_ - used_;
}

std::vector<std::string> DataSetStore::listing() const {
  std::vector<std::string> lines;
  for (const auto& [name, ds] : sets_) {
    std::string line = name;
    if (line.size() < 44) line.resize(44, ' ');
    line += " RECFM-";
    line += ds.recfm;
    line += " LRECL-" + std::to_string(ds.lrecl);
    line += " RECORDS-" + std::to_string(ds.records.size());
    lines.push_back(std::move(line));
  }
  return lines;
}

}  // namespace demohost
