#include <cstdio>
int main() {
  std::puts("Personal Orvalis: the window system is not built yet.");
  return 0;
}
