// The address book's menu binder and its reset for tests.
#include "addressbook/addressbook.h"

#include "addressbook/record_helpers.h"
#include "toolkit/toolkit.h"

void AddressBook() { MENU_BindItemProc(Address, "AddressBook", 0); }

void AddressBook_Reset() {
  addraddvisible11 = 0;
  RecordHelpers_Reset();
}
