// The bytes of a generator's output files written on a thread of their own.
//
// The generator opens, creates and truncates its files itself, on its own thread, so a file exists
// once it was first written to; what it writes into an open file, and the closing of a file the
// pool lets go, are queued here in order and done by the writer thread (TVlxOrderedQueue). A
// queued text becomes UTF-8 there. A file is touched by one thread at a time: by the generator
// until its first queued operation, by the writer from then on. Drain waits until everything
// queued is done and hands back the names of the files whose writes failed; the generator drains
// before it reports, closes or reads its files.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>

#include "generation/ordered_queue_p.h"

namespace vlx::generation {

class TVlxOutputWriter {
 public:
  // Appends aText as UTF-8 (or aBytes, when aText is null) to the open aFile; aName is handed back
  // by Drain when the write fails.
  void Write(std::shared_ptr<QFile> aFile, const QString& aText, const QByteArray& aBytes, const QString& aName);
  // Closes aFile once what was queued before is written.
  void Close(std::shared_ptr<QFile> aFile);
  // Waits until every queued operation is done; the names of the failed writes since the last
  // drain, in their order.
  QStringList Drain();

 private:
  QStringList FFailed;  // the writer thread's until a drain
  // Last: its thread ends before the rest goes.
  TVlxOrderedQueue FQueue;
};

}  // namespace vlx::generation
