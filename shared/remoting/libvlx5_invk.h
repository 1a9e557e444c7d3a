// The server side of "u_Svr_LibVlx5": invokers that read a request, call an implementation of the
// service interface and write its results, and the writer of the data-update event.
//
// Each invoker is a service registration for TDispatcher. Per call it asks the factory for the
// service object (a null object raises EIntfCastError "Critical error in
// Tu_Svr_SvcVlx5_Invoker.Invoke_<Operation>: __Instance does not support u_Svr_SvcVlx5
// interface"), reads the in parameters by name and type (EMessageFormatError when one is missing
// or of another type), calls the operation and writes "Result" and any out parameters. The
// caller's session is reached through TCallContext::Current() while the operation runs. No roles
// are defined for either service, so every caller passes the role check.
#pragma once

#include <QList>
#include <QUuid>
#include <functional>
#include <memory>

#include "platform/remoting/dispatcher.h"
#include "shared/remoting/libvlx5_intf.h"

namespace vlx::libvlx5 {

class Tu_Svr_SvcVlx5_Invoker {
 public:
  using TFactory = std::function<std::shared_ptr<Iu_Svr_SvcVlx5>()>;
  // The project service: a session is required for every call, and calls run one at a time
  // (the factory typically answers one shared object).
  static vlx::remoting::TServiceRegistration Registration(TFactory aFactory);
};

class Tu_Svr_SvcLogin_Invoker {
 public:
  using TFactory = std::function<std::shared_ptr<Iu_Svr_SvcLogin>()>;
  // The login service: no session is required (it makes them), and calls may overlap (the
  // factory typically answers a new object per call).
  static vlx::remoting::TServiceRegistration Registration(TFactory aFactory);
};

// Writes "OnDataUpdate" events of the sink "DataUpdateEvent" to an event repository, which must
// outlive the writer.
class TDataUpdateEvent_Writer {
 public:
  explicit TDataUpdateEvent_Writer(vlx::remoting::TEventRepository& aRepository);
  // Sends the event to aSessions (every registered session when empty), leaving out aExcept;
  // answers how many sessions took it.
  int OnDataUpdate(const QString& TableName, const QList<QUuid>& aSessions = {}, const QUuid& aExcept = {});

 private:
  vlx::remoting::TEventRepository& FRepository;
};

}  // namespace vlx::libvlx5
