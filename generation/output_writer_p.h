// The bytes of a generator's output files written on a thread of their own.
//
// The generator resolves its files' names, checks them and makes their folders on its own thread;
// the making of a file (an earlier file of its name removed, the new one opened), what is written
// into it, its opening again and the closing of a file the pool lets go are queued here in order
// and done by the writer thread (TVlxOrderedQueue), so a file exists once the writer came to it. A
// queued text becomes UTF-8 there. A file's QFile is touched by the writer thread only, from its
// making to its closing. Drain waits until everything queued is done and hands back the names of
// the files that could not be made or written; the generator drains before it reports, closes or
// reads its files. The lines of the run's list of written files go the same way, each before the
// file it names is made.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>

#include "generation/ordered_queue_p.h"

namespace vlx::generation {

class TVlxOutputWriter {
 public:
  // Makes aFile's file afresh for writing, an earlier one of its name removed first when aRemove,
  // then writes aBom; aName is handed back by Drain when the file cannot be made. A name that
  // could not be removed goes to Undeleted.
  void Create(std::shared_ptr<QFile> aFile, bool aRemove, const QByteArray& aBom, const QString& aName);
  // Opens aFile again, to append to it.
  void Reopen(std::shared_ptr<QFile> aFile, const QString& aName);
  // Appends aText as UTF-8 (or aBytes, when aText is null) to the open aFile; aName is handed back
  // by Drain when the write fails.
  void Write(std::shared_ptr<QFile> aFile, const QString& aText, const QByteArray& aBytes, const QString& aName);
  // Closes aFile once what was queued before is written.
  void Close(std::shared_ptr<QFile> aFile);
  // Appends aLine to the open aLog and flushes it, in order with the rest: a file queued after it
  // is made once the line is in aLog.
  void AppendLine(std::shared_ptr<QFile> aLog, const QByteArray& aLine);
  // Waits until every queued operation is done; the names of the failed writes since the last
  // drain, in their order.
  QStringList Drain();
  // The files the last drains found that could not be removed before they were made again.
  QStringList TakeUndeleted() { return std::exchange(FUndeleted, {}); }

 private:
  QStringList FFailed;     // the writer thread's until a drain
  QStringList FUndeleted;  // the same
  // Last: its thread ends before the rest goes.
  TVlxOrderedQueue FQueue;
};

}  // namespace vlx::generation
