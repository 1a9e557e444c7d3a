/*
 * Keeps the switches in one static object, created on first use.
 */
#include "document/model/zvmodel.h"

namespace vlx::model {

TZVProcessSwitches& ProcessSwitches() {
  static TZVProcessSwitches switches;
  return switches;
}

}  // namespace vlx::model
