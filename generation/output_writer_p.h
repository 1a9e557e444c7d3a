// The bytes of a generator's output files written on a thread of their own.
//
// The generator opens, creates and truncates its files itself, on its own thread, so a file exists
// once it was first written to; what it writes into an open file, and the closing of a file the
// pool lets go, are queued here in order and done by the writer thread. A queued text becomes
// UTF-8 there. A file is touched by one thread at a time: by the generator until its first queued
// operation, by the writer from then on. Drain waits until everything queued is done and hands
// back the names of the files whose writes failed; the generator drains before it reports, closes
// or reads its files. The writer wakes up for a batch of operations, not for each one.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

namespace vlx::generation {

class TVlxOutputWriter {
 public:
  TVlxOutputWriter() = default;
  ~TVlxOutputWriter();
  TVlxOutputWriter(const TVlxOutputWriter&) = delete;
  TVlxOutputWriter& operator=(const TVlxOutputWriter&) = delete;

  // Appends aText as UTF-8 (or aBytes, when aText is null) to the open aFile; aName is handed back
  // by Drain when the write fails.
  void Write(std::shared_ptr<QFile> aFile, const QString& aText, const QByteArray& aBytes, const QString& aName);
  // Closes aFile once what was queued before is written.
  void Close(std::shared_ptr<QFile> aFile);
  // Waits until every queued operation is done; the names of the failed writes since the last
  // drain, in their order.
  QStringList Drain();

 private:
  struct TOperation {
    std::shared_ptr<QFile> File;
    QString Text;
    QByteArray Bytes;
    QString Name;
    bool Close = false;
  };
  void Queue(TOperation anOperation, qsizetype aSize);
  void Run();

  std::mutex FLock;
  std::condition_variable FWork;  // the writer waits for operations
  std::condition_variable FDone;  // the generator waits for room or for the end of a drain
  std::deque<TOperation> FQueue;
  qsizetype FQueuedSize = 0;  // characters and bytes queued, not yet written
  bool FBusy = false;         // the writer holds operations taken from the queue
  bool FWriterWaits = false;
  bool FStop = false;
  QStringList FFailed;
  std::thread FThread;
};

}  // namespace vlx::generation
