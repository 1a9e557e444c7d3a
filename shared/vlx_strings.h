// Texts shared by the whole program that are computed at start (the string system fills them).
#pragma once

#include <QString>

namespace vlx {

// The program's version as four numbers joined by dots; "x.x.x.x" until the string system starts.
extern QString VlxVersionText;

}  // namespace vlx
