// Personal Orvalis: started in the directory that holds its data files.
#include "app/shell.h"

int main(int argc, char** argv) {
  int status = MAIN_Options(argc, argv, stdout, stderr);
  if (status >= 0) return status;
  MAIN_Start(argc, argv);
  MAIN_Loop();
}
