// The address book's menu binder.
#include "addressbook/addressbook.h"

void AddressBook() {}
