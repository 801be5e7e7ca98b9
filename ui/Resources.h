#pragma once
// Resource identifiers shared by the resource script and the code.

// The program's icon group: the first icon resource, so the shell shows it
// for the executable too.
#define IDI_MAINICON 1
