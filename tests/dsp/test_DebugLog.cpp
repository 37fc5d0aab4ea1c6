/*
 * Checks the exact text that PrintLog leaves in the log file, and that a DebugLog given an
 * unusable path reports itself closed and still accepts calls.
 */
#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "DebugLog.h"

namespace {
std::string readFile(const std::string& name) {
  std::ifstream f(name);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
}  // namespace

TEST(DebugLog, HeaderAndLineFormats) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // file.
  const std::string path = "/tmp/debuglog_test_" + std::to_string(getpid()) + ".log";
  {
    // The inner scope destroys the log before the file is read back, so no line can still be
    // waiting in a buffer.
    DebugLog log(path.c_str());
    ASSERT_TRUE(log.isOpen());
    log.PrintLog("one", 26);
    log.PrintLog("neg", -1);
    log.PrintLog("two", 3, -4);
    log.PrintLog("three", 1, 2, 3);
    // Four values come out in hex with at least two digits: 1 gives 01, 0x100 gives 100.
    log.PrintLog("four", 1, 0xab, 0x100, 0);
  }
  EXPECT_EQ(readFile(path), path +
                                " DebugLog:\n\n"
                                "one:\t26\t(1ah)\n"
                                "neg:\t-1\t(ffffffffh)\n"
                                "two:\t3\t-4\n"
                                "three:\t1\t2\t3\n"
                                "four:\t01\tab\t100\t00\n");
  std::remove(path.c_str());
}

TEST(DebugLog, WithoutAFileNothingIsWritten) {
  for (const char* path : {"/nonexistent-dir/x/VCO.log", static_cast<const char*>(nullptr)}) {
    DebugLog log(path);
    EXPECT_FALSE(log.isOpen());
    log.PrintLog("a", 1);
    log.PrintLog("a", 1, 2);
    log.PrintLog("a", 1, 2, 3);
    log.PrintLog("a", 1, 2, 3, 4);
  }
}
