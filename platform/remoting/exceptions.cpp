/*
 * Carries an exception across the wire in two halves that share one registry of factories keyed by
 * class name. ExceptionToMessage rethrows a caught error to learn its type and writes its class
 * name and text, plus any fields, into a message. RaiseRemoteException finds the factory for that
 * name, lets it rebuild the object and throws the result. The registry fills itself with the
 * built-in classes on first use, and its mutex guards later lookups and registrations.
 */
#include "platform/remoting/exceptions.h"

#include <QHash>
#include <mutex>

#include "platform/rtl/format.h"
#include "platform/rtl/streams.h"

namespace vlx::remoting {

using vlx::rtl::Format;

namespace {

struct TRegistry {
  TRegistry();
  std::mutex Lock;
  QHash<QString, TRemoteExceptionFactory> Factories;
};

template <class E>
void Insert(TRegistry* r) {
  r->Factories.insert(E::StaticClassName(), RemoteExceptionFactoryOf<E>());
}

TRegistry::TRegistry() {
  // This runs while the static in Registry() is being initialised, so the inserts go through the
  // pointer; calling Registry() here would re-enter that initialisation.
  TRegistry* r = this;
  Insert<vlx::rtl::Exception>(r);
  Insert<vlx::rtl::EConvertError>(r);
  Insert<vlx::rtl::EArgumentException>(r);
  Insert<vlx::rtl::EArgumentOutOfRangeException>(r);
  Insert<vlx::rtl::EInOutError>(r);
  Insert<vlx::rtl::EListError>(r);
  Insert<vlx::rtl::EAbort>(r);
  Insert<vlx::rtl::ENotSupportedException>(r);
  Insert<vlx::rtl::EStreamError>(r);
  Insert<vlx::rtl::EReadError>(r);
  Insert<vlx::rtl::EWriteError>(r);
  Insert<vlx::rtl::EFOpenError>(r);
  Insert<ERemoteError>(r);
  Insert<ERemotingError>(r);
  Insert<EMessageFormatError>(r);
  Insert<EChannelError>(r);
  Insert<EUnknownServiceError>(r);
  Insert<EUnknownOperationError>(r);
  Insert<ESessionNotFoundError>(r);
  Insert<ESessionLimitError>(r);
  Insert<EIntfCastError>(r);
}

TRegistry& Registry() {
  static TRegistry registry;
  return registry;
}

}  // namespace

const TRoValue& ERemoteError::ReadField(const TRoParams& aFields, const QString& aName, TRoType aType) const {
  try {
    return aFields.Get(aName, aType);
  } catch (const EMessageFormatError& e) {
    throw EMessageFormatError(Format(QStringLiteral("Cannot read field \"%s\" of %s \"%s\": %s"),
                                     {aName, ClassName(), Message(), e.Message()}));
  }
}

void RegisterRemoteException(const QString& aClassName, TRemoteExceptionFactory aFactory) {
  TRegistry& r = Registry();
  std::lock_guard lock(r.Lock);
  r.Factories.insert(aClassName, aFactory);
}

bool IsRemoteExceptionRegistered(const QString& aClassName) {
  TRegistry& r = Registry();
  std::lock_guard lock(r.Lock);
  return r.Factories.contains(aClassName);
}

void ExceptionToMessage(const std::exception_ptr& aError, TRoMessage& aMessage) {
  aMessage.Kind = TRoMessageKind::Exception;
  aMessage.Params = TRoParams();
  try {
    // Handlers are tried in order: ERemoteError derives from Exception and has to come first, or
    // its fields would not be written. aError must not be null.
    std::rethrow_exception(aError);
  } catch (const ERemoteError& e) {
    aMessage.ExceptionClass = e.ClassName();
    aMessage.ExceptionMessage = e.Message();
    e.WriteFields(aMessage.Params);
  } catch (const vlx::rtl::Exception& e) {
    aMessage.ExceptionClass = e.ClassName();
    aMessage.ExceptionMessage = e.Message();
  } catch (const std::exception& e) {
    aMessage.ExceptionClass = QStringLiteral("Exception");
    aMessage.ExceptionMessage = QString::fromUtf8(e.what());
  } catch (...) {
    aMessage.ExceptionClass = QStringLiteral("Exception");
    aMessage.ExceptionMessage = QStringLiteral("Unknown error");
  }
}

void RaiseRemoteException(const TRoMessage& aMessage) {
  TRemoteExceptionFactory factory = nullptr;
  {
    // Only the factory pointer is copied under the lock. The factory runs after the release,
    // because it calls ReadFields of arbitrary classes and the mutex is not recursive.
    TRegistry& r = Registry();
    std::lock_guard lock(r.Lock);
    factory = r.Factories.value(aMessage.ExceptionClass, nullptr);
  }
  if (!factory) throw EUnregisteredRemoteError(aMessage.ExceptionClass, aMessage.ExceptionMessage, aMessage.Params);
  std::rethrow_exception(factory(aMessage.ExceptionMessage, aMessage.Params));
}

}  // namespace vlx::remoting
