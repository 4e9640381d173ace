// Personal Orvalis: works in the directory that holds its data files, the
// current one or the one named by -d.
#include <string>

#include "app/shell.h"

int main(int argc, char** argv) {
  std::string data_dir;
  int status = MAIN_Options(argc, argv, stdout, stderr, &data_dir);
  if (status >= 0) return status;
  if (!data_dir.empty() && !MAIN_EnterDataDir(data_dir, stderr)) return 1;
  MAIN_Start(argc, argv);
  MAIN_Loop();
}
