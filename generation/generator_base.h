// The root of the generator family: what every generator shares with the rest of the program.
//
// A generator owns its generator information object (created with it, freed with it). While its
// compile pipeline runs it is the process-wide ActiveGenerator(); the destructor clears that
// reference when it still names the destroyed generator. Main thread only; nested runs are not
// supported (a second run takes over the reference and clears it at its end).
#pragma once

#include <QString>
#include <exception>
#include <functional>

#include "generation/generator_types.h"

namespace vlx::generation {

class TVlxGeneratorInfo;
class TVlxGeneratorBase;

// Sender, text of the line(s), type.
using TOnGeneratorLogEvent =
    std::function<void(TVlxGeneratorBase& aSender, const QString& aLogLines, TVlxGeneratorLogType aLogType)>;

class TVlxGeneratorBase {
 public:
  TVlxGeneratorBase();
  virtual ~TVlxGeneratorBase();
  TVlxGeneratorBase(const TVlxGeneratorBase&) = delete;
  TVlxGeneratorBase& operator=(const TVlxGeneratorBase&) = delete;

  // The build kind of the class; empty in the base.
  virtual QString Kind() const;

  // Counts information, warning and error lines in the generator information object, then hands
  // the line to OnLog when it is assigned.
  virtual void Log(const QString& aLogLines, TVlxGeneratorLogType aLogType);

  // On the active generator, an error line "An exception occurred: [ <class>: <message> ]";
  // nothing without one. Never raises.
  static void LogException(const std::exception& E);

  TVlxGeneratorInfo& GeneratorInfo() { return *FGeneratorInfo; }
  const TVlxGeneratorInfo& GeneratorInfo() const { return *FGeneratorInfo; }
  // The address of the reference to the information object, for the script variable binding.
  TVlxGeneratorInfo* const* GeneratorInfoAddress() const { return &FGeneratorInfo; }

  TOnGeneratorLogEvent OnLog;

 private:
  TVlxGeneratorInfo* FGeneratorInfo;  // owned
};

// The generator whose compile pipeline runs; nullptr otherwise.
TVlxGeneratorBase* ActiveGenerator();
void SetActiveGenerator(TVlxGeneratorBase* aGenerator);

}  // namespace vlx::generation
