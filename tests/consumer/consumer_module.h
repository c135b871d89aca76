// How a C program reaches the component, per target: consumer_linux.c asks
// libkestrune64.so's class factory, consumer_win.c creates the registered
// class through COM.
#pragma once

#include <kestrune.h>

// Creates an object; 0 with *kestrune set, or nonzero after saying why.
int OpenKestrune(IKestrune** kestrune);
// After the object's last Release: 0 when the module is let go cleanly.
int CloseKestrune(void);
