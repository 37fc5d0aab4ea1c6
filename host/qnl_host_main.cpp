/*
 * Passes the arguments after the program name to runHostTool and returns its result.
 */
#include <iostream>
#include <string>
#include <vector>

#include "HostTool.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return qnl::host::runHostTool(args, std::cout, std::cerr);
}
