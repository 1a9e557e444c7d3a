/*
 * Keeps two lists of receivers, forms and frames, and hands messages to them either at once or
 * through a queue. Both ways first copy the recipients under the lock, then call each one through
 * Deliver, which checks that the registration still exists. All state sits in one shared
 * TBroadcast whose lock is never held while a handler runs, so handlers may register, send and
 * post themselves.
 */
#include "services/messages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QMutex>
#include <algorithm>
#include <deque>
#include <vector>

namespace vlx::services {

namespace {

// Each registration has its own serial, so a receiver destroyed and another created at the same
// address never receives what was posted to the first.
struct TReceiver {
  IVlxMessageReceiver* Receiver;
  quint64 Serial;
};

struct TPosted {
  TVlxMessage Message;
  std::vector<TReceiver> Recipients;
};

// Lock guards all the other members. The methods do not take it themselves; the caller must hold
// it.
struct TBroadcast {
  QMutex Lock;
  std::vector<TReceiver> Forms;
  std::vector<TReceiver> Frames;
  quint64 NextSerial = 1;
  std::deque<TPosted> Queue;
  bool DrainScheduled = false;

  static void Register(std::vector<TReceiver>& aList, IVlxMessageReceiver* aReceiver, bool aUnregister,
                       quint64& aNextSerial) {
    auto it = std::find_if(aList.begin(), aList.end(), [&](const TReceiver& r) { return r.Receiver == aReceiver; });
    if (aUnregister) {
      if (it != aList.end()) aList.erase(it);
    } else if (aReceiver && it == aList.end()) {
      // A receiver that leaves and returns gets a new serial: posted to as 5 and now registered as
      // 6, it no longer matches and is skipped.
      aList.push_back({aReceiver, aNextSerial++});
    }
  }

  // Each skip pointer filters its own list only. Null skips nobody, since null is never
  // registered.
  std::vector<TReceiver> Recipients(IVlxMessageReceiver* aSkipForm, IVlxMessageReceiver* aSkipFrame) const {
    std::vector<TReceiver> result;
    for (const TReceiver& r : Forms)
      if (r.Receiver != aSkipForm) result.push_back(r);
    for (const TReceiver& r : Frames)
      if (r.Receiver != aSkipFrame) result.push_back(r);
    return result;
  }

  bool IsRegistered(const TReceiver& aReceiver) const {
    auto same = [&](const TReceiver& r) { return r.Receiver == aReceiver.Receiver && r.Serial == aReceiver.Serial; };
    return std::any_of(Forms.begin(), Forms.end(), same) || std::any_of(Frames.begin(), Frames.end(), same);
  }
};

TBroadcast& Broadcast() {
  static TBroadcast broadcast;
  return broadcast;
}

QList<IVlxMessageReceiver*> ReceiversOf(const std::vector<TReceiver>& aList) {
  QList<IVlxMessageReceiver*> result;
  for (const TReceiver& r : aList) result << r.Receiver;
  return result;
}

// The message is passed by value, so each receiver starts with Result 0 and sees no changes made
// by the one before.
void Deliver(const TReceiver& aReceiver, TVlxMessage aMessage) {
  {
    TBroadcast& b = Broadcast();
    QMutexLocker guard(&b.Lock);
    if (!b.IsRegistered(aReceiver)) return;
  }
  aReceiver.Receiver->HandleVlxMessage(aMessage);
}

}  // namespace

void RegisterForm(IVlxMessageReceiver* aForm, bool aUnregister) {
  TBroadcast& b = Broadcast();
  QMutexLocker guard(&b.Lock);
  TBroadcast::Register(b.Forms, aForm, aUnregister, b.NextSerial);
}

void RegisterFrame(IVlxMessageReceiver* aFrame, bool aUnregister) {
  TBroadcast& b = Broadcast();
  QMutexLocker guard(&b.Lock);
  TBroadcast::Register(b.Frames, aFrame, aUnregister, b.NextSerial);
}

QList<IVlxMessageReceiver*> RegisteredForms() {
  TBroadcast& b = Broadcast();
  QMutexLocker guard(&b.Lock);
  return ReceiversOf(b.Forms);
}

QList<IVlxMessageReceiver*> RegisteredFrames() {
  TBroadcast& b = Broadcast();
  QMutexLocker guard(&b.Lock);
  return ReceiversOf(b.Frames);
}

void SendMessageToAllForms(quint32 aMsg, quintptr aWParam, qintptr aLParam, IVlxMessageReceiver* aSkipForm,
                           IVlxMessageReceiver* aSkipFrame) {
  std::vector<TReceiver> recipients;
  {
    TBroadcast& b = Broadcast();
    QMutexLocker guard(&b.Lock);
    recipients = b.Recipients(aSkipForm, aSkipFrame);
  }
  // A receiver that a handler destroys on the way is skipped.
  for (const TReceiver& r : recipients) Deliver(r, {aMsg, aWParam, aLParam, 0});
}

void PostMessageToAllForms(quint32 aMsg, quintptr aWParam, qintptr aLParam, IVlxMessageReceiver* aSkipForm,
                           IVlxMessageReceiver* aSkipFrame) {
  TBroadcast& b = Broadcast();
  QMutexLocker guard(&b.Lock);
  std::vector<TReceiver> recipients = b.Recipients(aSkipForm, aSkipFrame);
  // Recipients are fixed at posting time; whoever registers later does not get the message, and
  // without recipients nothing is queued.
  if (recipients.empty()) return;
  b.Queue.push_back({{aMsg, aWParam, aLParam, 0}, std::move(recipients)});
  QCoreApplication* app = QCoreApplication::instance();
  // One scheduled call empties the whole queue, so further posts need no other. Without an
  // application the message waits in the queue.
  if (app && !b.DrainScheduled) {
    b.DrainScheduled = true;
    QMetaObject::invokeMethod(app, &ProcessPostedMessages, Qt::QueuedConnection);
  }
}

void ProcessPostedMessages() {
  TBroadcast& b = Broadcast();
  for (;;) {
    TPosted posted;
    {
      QMutexLocker guard(&b.Lock);
      // Reset under the lock that also guards the queue, so a message posted from now on schedules
      // a new call and cannot be left behind.
      b.DrainScheduled = false;
      if (b.Queue.empty()) return;
      // Taken off the queue before delivery, so a handler that calls this function again goes on
      // with the next message and does not repeat this one.
      posted = std::move(b.Queue.front());
      b.Queue.pop_front();
    }
    for (const TReceiver& r : posted.Recipients) Deliver(r, posted.Message);
  }
}

}  // namespace vlx::services
