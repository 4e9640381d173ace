// The comments' menu binder and their kit descriptor.
#include "comments/comments.h"

#include "kit/kit.h"
#include "toolkit/toolkit.h"

// Hands the record-window kit the addresses of the comments' flags and window handles, so that it
// works on the live variables, with the dialog numbers and messages for search and form.
const KitFamily COMMENTS_FAMILY = {
    FAMILY_COMMENTS,
    &commaddon, &commsearvisible, &dpcommsear, 2300,
    "Error 2300 ... Cannot find commsear.rsc file or file is corrupted",
    "Comments Already On!!!",
    &commform, &commaddvisible, &dpcommadd, 2320,
    "Error 2320 ... Cannot find addradd.rsc file or file is corrupted",
    "Comment Form Already On!!!"};

void Comments() { MENU_BindItemProc(Comment, "Comments", 0); }
