/*
 * Writes labelled integers as tab-separated lines to a file held open from construction to
 * destruction.
 */
#include "DebugLog.h"

// Mode "w" empties an existing file, so a new log at the same path replaces the last.
DebugLog::DebugLog(const char* path) : file(path ? std::fopen(path, "w") : nullptr) {
  if (file) std::fprintf(file, "%s DebugLog:\n\n", path);
}

DebugLog::~DebugLog() {
  if (file) std::fclose(file);
}

void DebugLog::PrintLog(const char* label, int v) {
  if (file) std::fprintf(file, "%s:\t%d\t(%xh)\n", label, v, static_cast<unsigned>(v));
}

void DebugLog::PrintLog(const char* label, int a, int b) {
  if (file) std::fprintf(file, "%s:\t%d\t%d\n", label, a, b);
}

void DebugLog::PrintLog(const char* label, int a, int b, int c) {
  if (file) std::fprintf(file, "%s:\t%d\t%d\t%d\n", label, a, b, c);
}

// Prints hexadecimal padded to two digits, unlike the two- and three-value forms: 10 becomes 0a.
void DebugLog::PrintLog(const char* label, int a, int b, int c, int d) {
  if (file)
    std::fprintf(file, "%s:\t%02x\t%02x\t%02x\t%02x\n", label, static_cast<unsigned>(a),
                 static_cast<unsigned>(b), static_cast<unsigned>(c), static_cast<unsigned>(d));
}
