// Where product code takes random numbers, the clock and new ids. The default draws from the
// system; tests and test tools install a seeded environment so that what the program writes is
// the same on every run. Product code never reads SOURCE_DATE_EPOCH; test tools do.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/rtl/datetime.h"

namespace vlx::rtl {

class IEnvironment {
 public:
  virtual ~IEnvironment() = default;
  // A number in 0 .. aRange - 1 (0 when aRange <= 0).
  virtual std::int32_t Random(std::int32_t aRange) = 0;
  virtual TDateTime Now() = 0;
  // 32 upper-case hexadecimal digits.
  virtual QString NewId() = 0;
};

// Repeatable: a fixed seed, a fixed clock and ids counted up from the seed.
class TSeededEnvironment : public IEnvironment {
 public:
  explicit TSeededEnvironment(std::uint64_t aSeed = 1, TDateTime aNow = 45000.5);
  std::int32_t Random(std::int32_t aRange) override;
  TDateTime Now() override { return FNow; }
  QString NewId() override;
  void SetNow(TDateTime aNow) { FNow = aNow; }

 private:
  std::uint64_t FState;
  std::uint64_t FIdCounter = 0;
  TDateTime FNow;
};

IEnvironment& Environment();
// Installs an environment (nullptr: the system one again).
void SetEnvironment(std::shared_ptr<IEnvironment> aEnvironment);

// Installs an environment for the lifetime of the guard and restores the previous one.
class TEnvironmentScope {
 public:
  explicit TEnvironmentScope(std::shared_ptr<IEnvironment> aEnvironment);
  ~TEnvironmentScope();
  TEnvironmentScope(const TEnvironmentScope&) = delete;
  TEnvironmentScope& operator=(const TEnvironmentScope&) = delete;

 private:
  std::shared_ptr<IEnvironment> FPrevious;
};

// The system's own clock and ids, whatever environment is installed.
TDateTime SystemNow();
QString SystemNewId();

}  // namespace vlx::rtl
