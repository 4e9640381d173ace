// orvalis-data: check, rebuild and dump the data files of a directory.
#include <iostream>

#include "tools/data_tool.h"

int main(int argc, char** argv) {
  int status = datatool::Main(argc, argv, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
