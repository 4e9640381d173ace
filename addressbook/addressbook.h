// The address book: search window (dialog 2100), list window (2110) and
// entry form (2120) for address-book entries, and the module state they
// share with each other and with the later record families.
//
// The menu binder enters `Address` under the command name "AddressBook".
#pragma once

// Binds the menu command "AddressBook" to `Address`. Called once by the
// menu binder at start-up.
void AddressBook();
