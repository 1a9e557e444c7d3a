/*
 * Answers with a constant, so no display is ever queried here.
 */
#include "pdf/pwmonitorawareness.h"

namespace vlx::pdf {

int GetMonitorPixelsPerInch() { return 96; }

}  // namespace vlx::pdf
