// orvalis-data: check, rebuild and dump the data files of a directory;
// sync them with CalDAV and CardDAV servers.
#include <iostream>
#include <string>
#include <vector>

#include "tools/data_tool.h"
#include "tools/sync/sync.h"

int main(int argc, char** argv) {
  int status = argc > 1 && std::string(argv[1]) == "sync"
                   ? orvsync::Main(std::vector<std::string>(argv + 2, argv + argc), std::cout, std::cerr)
                   : datatool::Main(argc, argv, std::cout, std::cerr);
  std::cout.flush();
  return status;
}
