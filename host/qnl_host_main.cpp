#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "HostTool.h"
#include "Interrupt.h"

int main(int argc, char** argv) {
  qnl::host::installInterruptHandlers();
  std::vector<std::string> args(argv + 1, argv + argc);
  const int status =
      qnl::host::runHostTool(args, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
  std::cout.flush();
  // An interrupted render has cleaned up; end as the signal would have.
  qnl::host::reraiseInterrupt();
  return status;
}
