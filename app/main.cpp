// Personal Orvalis: started in the directory that holds its data files.
#include "app/shell.h"

int main(int argc, char** argv) {
  MAIN_Start(argc, argv);
  MAIN_Loop();
}
