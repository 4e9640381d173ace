// The comments' menu binder.
#include "comments/comments.h"

#include "toolkit/toolkit.h"

void Comments() { MENU_BindItemProc(Comment, "Comments", 0); }
