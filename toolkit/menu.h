// The menu bar and its pull-down menus, built from "MENU" resources, and
// the binding of the program's commands by name.
//
// Item kinds: "P" calls the "IPRC" procedure named by the argument (with
// "/n" the value n, else the item's number), "M" opens a submenu, "D" calls
// the menu's default item procedure with the argument as value, "W" creates
// and selects a "DLOG". States: "+" enabled, "-" disabled, "!" inactive,
// "*" checked; only enabled items can be chosen. The bar works with the
// mouse and the keyboard: F10 opens it, arrows move, Enter chooses, Escape
// closes. Each title and item has a hotkey, shown highlighted (the first
// initial of a word that no entry above it took, else its first free
// letter): while a menu is open the letter chooses its item; Alt and a
// title's letter opens that title from anywhere. An item whose text ends
// in a tab and "Alt-<letter>" shows that key, which chooses it from
// anywhere. While a window with a menu of its own (attribute 28) is in
// front, that menu is on the bar.
#pragma once

#include "toolkit/types.h"

// The procedure forms a command may have. The value is the item's value
// (its number, or n of "name/n"); `menu` the "MENU" resource number.
using MenuProc = int (*)(WindowPtr window, int menu, int value);

// Enters `proc` as an "IPRC" resource under `name` with a new number (a name
// bound again is rebound). Returns the resource number, 0 on failure.
// `flags` is 0.
int MENU_BindItemProc(void (*proc)(), const char* name, int flags);
int MENU_BindItemProc(int (*proc)(), const char* name, int flags);
int MENU_BindItemProc(int (*proc)(int value), const char* name, int flags);
int MENU_BindItemProc(WindowPtr (*proc)(), const char* name, int flags);
int MENU_BindItemProc(MenuProc proc, const char* name, int flags);
// Installs "MENU" resource `number` as the menu bar. Returns 1, 0 when the
// resource is missing (the bar is then empty).
int MENU_SetBar(int number);
// Marks the bar to be drawn (it is composed with the next screen update).
void MENU_DrawBar();
// Sets (on non-zero) or clears the check mark of item `item` (from 1) of
// "MENU" `menu`.
void MENU_SetItemCheck(int menu, int item, int on);
// Enables (1) or disables (0) an item.
void MENU_SetItemEnable(int menu, int item, int on);
// Runs a command by its "IPRC" name as if chosen from a menu, with `value`.
// Returns 1 when the name is bound.
int MENU_Call(const char* name, int value);
