#include "shared/vlx_strings.h"

namespace vlx {

QString VlxVersionText = QStringLiteral("x.x.x.x");

}  // namespace vlx
