// The clients' menu binder, kit descriptor, close procedure and record
// blanking.
#include "clients/clients.h"

#include <cstring>

#include "data/records.h"
#include "kit/kit.h"
#include "kit/open_windows.h"
#include "toolkit/toolkit.h"

// Describes the clients' search window and form to the shared window kit as one table of flags,
// handles and messages, which the close procedure hands on, and adds the menu binding and the
// blanking of uc2[0].
const KitFamily CLIENT_FAMILY = {
    FAMILY_CLIENTS,
    &clieaddon, &cliesearvisible, &dpcliesear, 2400,
    "Error 2400 ... Cannot find addrsear.rsc file or file is corrupted",
    "Clients Already On!!!",
    &clieform, &clieaddvisible, &dpclieadd, 2420,
    "Error 2420 ... Cannot find addradd.rsc file or file is corrupted",
    "Client Form Already On!!!"};

void Clients() { MENU_BindItemProc(Client, "Clients", 0); }

int MY_ClieCloseProc(WindowPtr window) { return KIT_CloseProc(CLIENT_FAMILY, window); }

namespace {
// N is deduced from the array itself, so this takes real char arrays, not pointers. Filling N - 1
// bytes leaves a terminator in the last one intact.
template <std::size_t N>
void blank(char (&field)[N]) {
  std::memset(field, ' ', N - 1);
}
}  // namespace

void clear_UC2() {
  UC2& r = uc2[0];
  blank(r.client);
  blank(r.street1);
  blank(r.street2);
  blank(r.city);
  blank(r.state);
  blank(r.zip);
  blank(r.telephone);
  blank(r.fax);
  blank(r.person1);
  blank(r.position1);
  blank(r.birthdate1);
  blank(r.person2);
  blank(r.position2);
  blank(r.birthdate2);
  blank(r.home1);
  blank(r.personnal);
}
