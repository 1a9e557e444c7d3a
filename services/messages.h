// Broadcast of the program's custom messages (numbers 0x8032 to 0x804A) to every registered form
// and frame. The window layer registers its forms (in screen order) and frames (each frame when
// it is created) and unregisters them when they are destroyed; receivers are not owned.
//
// SendMessageToAllForms delivers at once, on the calling thread: forms first, then frames, in
// registration order, skipping the two given receivers. PostMessageToAllForms records the same
// recipients and delivers later on the main thread, through the Qt event loop when a
// QCoreApplication exists, else when ProcessPostedMessages is called; a recipient unregistered in
// the meantime is skipped. Posting is safe from any thread; registering and sending belong to the
// main thread.
#pragma once

#include <QList>
#include <QtGlobal>

namespace vlx::services {

inline constexpr quint32 VlxFirstMessage = 0x8032;
inline constexpr quint32 VlxLastMessage = 0x804A;

struct TVlxMessage {
  quint32 Msg = 0;
  quintptr WParam = 0;
  qintptr LParam = 0;
  qintptr Result = 0;
};

class IVlxMessageReceiver {
 public:
  virtual ~IVlxMessageReceiver() = default;
  virtual void HandleVlxMessage(TVlxMessage& aMessage) = 0;
};

// With aUnregister false: appended unless null or already there; with true: removed when there.
void RegisterForm(IVlxMessageReceiver* aForm, bool aUnregister = false);
void RegisterFrame(IVlxMessageReceiver* aFrame, bool aUnregister = false);
QList<IVlxMessageReceiver*> RegisteredForms();
QList<IVlxMessageReceiver*> RegisteredFrames();

void SendMessageToAllForms(quint32 aMsg, quintptr aWParam, qintptr aLParam, IVlxMessageReceiver* aSkipForm = nullptr,
                           IVlxMessageReceiver* aSkipFrame = nullptr);
void PostMessageToAllForms(quint32 aMsg, quintptr aWParam, qintptr aLParam, IVlxMessageReceiver* aSkipForm = nullptr,
                           IVlxMessageReceiver* aSkipFrame = nullptr);
// Delivers every posted message now, in posting order.
void ProcessPostedMessages();

}  // namespace vlx::services
