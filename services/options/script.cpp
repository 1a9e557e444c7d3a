// The script holder is header-only; this unit keeps its vtable in one place.
#include "services/options/script.h"
