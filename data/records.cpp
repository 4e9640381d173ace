// The record buffers of the five record kinds.
#include "data/records.h"

UC0 uc0[3];
UC1 uc1[3];
UC2 uc2[3];
UC3 uc3[3];
UC4 uc4[3];
