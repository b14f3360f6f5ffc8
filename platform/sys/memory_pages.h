#pragma once
// Fresh memory a caller is about to fill: its pages made present in one call
// instead of one fault at a time.

#include <cstddef>

// Makes the whole pages inside [p, p + bytes) present and writable now. On a
// virtual machine a first touch of a page can cost several times what the
// page's clearing does, so a buffer about to be filled whole (a surface, a
// file's table read in one go) is cheaper made present at once. Changes no
// byte; does nothing where the system has no such call or refuses it, and
// nothing to memory whose first page is present already (memory used before
// and handed out again).
void MakePagesPresent(void* p, size_t bytes);
