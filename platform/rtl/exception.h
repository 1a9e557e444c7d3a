// The exception base of the program: every failure carries a message and the class name it is known by.
#pragma once

#include <QByteArray>
#include <QString>
#include <exception>

#include "platform/rtl/classname.h"

namespace vlx::rtl {

// Base of every exception the program raises on purpose. ClassName() gives the name that
// messages such as "caught message - ClassName" embed.
class Exception : public std::exception {
  VLX_ROOT_CLASS_NAME(Exception)
 public:
  explicit Exception(QString aMessage);
  ~Exception() override = default;

  const QString& Message() const { return FMessage; }
  void SetMessage(const QString& aMessage);
  const char* what() const noexcept override { return FWhat.constData(); }

 private:
  QString FMessage;
  QByteArray FWhat;
};

// Declares an exception class that only adds its own class name.
#define VLX_DECLARE_EXCEPTION(Name, Base) \
  class Name : public Base {              \
    VLX_CLASS_NAME(Name)                  \
   public:                                \
    using TInherited = Base;              \
    using TInherited::TInherited;         \
  };

VLX_DECLARE_EXCEPTION(EConvertError, Exception)
VLX_DECLARE_EXCEPTION(EArgumentException, Exception)
VLX_DECLARE_EXCEPTION(EArgumentOutOfRangeException, EArgumentException)
VLX_DECLARE_EXCEPTION(EInOutError, Exception)
VLX_DECLARE_EXCEPTION(EListError, Exception)
VLX_DECLARE_EXCEPTION(EAbort, Exception)
VLX_DECLARE_EXCEPTION(ENotSupportedException, Exception)

// The message and class name of any exception: ours give their own, others "Exception" or the
// standard library's what().
QString ExceptionMessage(const std::exception& e);
QString ExceptionClassName(const std::exception& e);

}  // namespace vlx::rtl
