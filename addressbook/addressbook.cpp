// The address book's menu binder.
#include "addressbook/addressbook.h"

#include "toolkit/toolkit.h"

void AddressBook() { MENU_BindItemProc(Address, "AddressBook", 0); }
