#pragma once

#include <cstdio>

// A small text log. When the file cannot be opened, nothing is written.
class DebugLog {
 public:
  explicit DebugLog(const char* path);
  ~DebugLog();
  DebugLog(const DebugLog&) = delete;
  DebugLog& operator=(const DebugLog&) = delete;

  void PrintLog(const char* label, int v);
  void PrintLog(const char* label, int a, int b);
  void PrintLog(const char* label, int a, int b, int c);
  void PrintLog(const char* label, int a, int b, int c, int d);

  bool isOpen() const { return file != nullptr; }

  std::FILE* file;  // buffered output stream, or null
};
