// A fresh directory per test, removed afterwards, with small helpers for the files in it; and
// the same with the directory as the private pipe directory ($TALVOR_PIPE_DIR), and the place
// of any agent started (private_agent.h), for the tests of named pipes and the programs that
// open them.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/private_agent.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace testsupport {

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/talvor-tst-XXXXXX";  // as short as the names tests compute lengths from
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  std::string write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }

  std::string read(const std::string& name) const { return readFile(path(name)); }

  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

  static std::string readFile(const std::string& full) {
    std::ifstream in(full, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_;
};

class PrivatePipeDirectory : public testsupport::ScratchDir {
 protected:
  void SetUp() override {
    ScratchDir::SetUp();
    place_ = std::make_unique<PrivateAgentPlace>(dir_);
  }
  void TearDown() override {
    place_.reset();
    ScratchDir::TearDown();
  }

 private:
  std::unique_ptr<PrivateAgentPlace> place_;
};

}  // namespace testsupport
