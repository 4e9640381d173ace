// The address book's menu binder and its kit descriptor.
#include "addressbook/addressbook.h"

#include "kit/kit.h"
#include "toolkit/toolkit.h"

namespace {
int addr_form_hidden = 0;  // the form exists but Cancel or its action hid it
}  // namespace

const KitFamily ADDRESS_FAMILY = {
    FAMILY_ADDRESS,
    &addraddon, &addrsearvisible, &dpsear, 2100,
    "Error 2100 ... Cannot find addrsear.rsc file or file is corrupted",
    "AddressBook Already On!!!",
    &addrform, &addr_form_hidden, &dpadd, 2120,
    "Error 2120 ... Cannot find addradd.rsc file or file is corrupted",
    "AddressBook Form Already On!!!"};

void AddressBook() { MENU_BindItemProc(Address, "AddressBook", 0); }

void AddressFamily_Reset() { addr_form_hidden = 0; }
