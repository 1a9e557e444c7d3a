// Exceptions that travel: the server turns a caught exception into an exception message (class
// name, message and the error's own fields); the client looks the class name up in the registry
// and raises the same class with the same message and fields.
#pragma once

#include <QString>
#include <exception>
#include <type_traits>

#include "platform/remoting/message.h"
#include "platform/remoting/remoting.h"

namespace vlx::remoting {

// Base of the errors that carry fields of their own over the wire. Derived classes write their
// fields after the class name and message and read them back when rebuilt.
class ERemoteError : public vlx::rtl::Exception {
  VLX_CLASS_NAME(ERemoteError)
 public:
  using vlx::rtl::Exception::Exception;
  virtual void WriteFields(TRoParams& aFields) const {}
  // Raises EMessageFormatError "Cannot read field \"<field>\" of <class> \"<message>\": <reason>"
  // when a field is missing or of another type (use ReadField).
  virtual void ReadFields(const TRoParams& aFields) {}

 protected:
  const TRoValue& ReadField(const TRoParams& aFields, const QString& aName, TRoType aType) const;
};

// What the client raises for a class name nobody registered: the class name, message and fields
// are kept as they came.
class EUnregisteredRemoteError : public ERemoteError {
 public:
  EUnregisteredRemoteError(const QString& aClassName, const QString& aMessage, TRoParams aFields)
      : ERemoteError(aMessage), FClassName(aClassName), FFields(std::move(aFields)) {}
  QString ClassName() const override { return FClassName; }
  const TRoParams& Fields() const { return FFields; }
  void WriteFields(TRoParams& aFields) const override { aFields = FFields; }

 private:
  QString FClassName;
  TRoParams FFields;
};

// Rebuilds one exception class from a message and its fields.
using TRemoteExceptionFactory = std::exception_ptr (*)(const QString& aMessage, const TRoParams& aFields);

// Registers (or replaces) the factory of a class name; thread-safe. The layer's own errors,
// vlx::rtl::Exception ("Exception") and the run-time library's common errors are registered from
// the start.
void RegisterRemoteException(const QString& aClassName, TRemoteExceptionFactory aFactory);
bool IsRemoteExceptionRegistered(const QString& aClassName);

// The factory of E (constructible from a message); ERemoteError classes also read their fields.
template <class E>
TRemoteExceptionFactory RemoteExceptionFactoryOf() {
  return [](const QString& aMessage, const TRoParams& aFields) {
    E e(aMessage);
    if constexpr (std::is_base_of_v<ERemoteError, E>) e.ReadFields(aFields);
    return std::make_exception_ptr(e);
  };
}

// Registers E under E::StaticClassName().
template <class E>
void RegisterRemoteException() {
  RegisterRemoteException(E::StaticClassName(), RemoteExceptionFactoryOf<E>());
}

// Fills the exception part of aMessage (kind, class name, message, fields) from a caught
// exception: our exceptions give their class name, standard ones "Exception" with what(), and
// anything else "Exception" with "Unknown error".
void ExceptionToMessage(const std::exception_ptr& aError, TRoMessage& aMessage);

// Raises the exception an exception message describes, as its registered class, else as
// EUnregisteredRemoteError. A registered class whose fields cannot be read raises the
// EMessageFormatError of ReadFields instead.
[[noreturn]] void RaiseRemoteException(const TRoMessage& aMessage);

}  // namespace vlx::remoting
