// The screen resolution the PDF engine's native unit is measured in.
#pragma once

namespace vlx::pdf {

// 96: a command-line run has no monitor, and every machine must give the same geometry.
int GetMonitorPixelsPerInch();

}  // namespace vlx::pdf
