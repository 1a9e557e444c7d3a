// The base of every service: its one operation gives the tag that log lines show.
#pragma once

#include <QString>

#include "platform/rtl/classname.h"

namespace vlx {

class IVlxService {
 public:
  virtual ~IVlxService() = default;
  virtual QString ServiceName() const = 0;
};

// Derives the tag from the class name: "TVlxService", "TVlxCliService" or "TVlxSvrService"
// (tested in that order, ignoring case) is dropped; an empty rest gives "Global".
QString ServiceNameFromClassName(const QString& aClassName);

// Base of the service classes; ClassName() names the concrete class.
class TVlxService : public virtual IVlxService {
  VLX_ROOT_CLASS_NAME(TVlxService)
 public:
  QString ServiceName() const override { return ServiceNameFromClassName(ClassName()); }
};

}  // namespace vlx
