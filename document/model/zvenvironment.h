// Where the model takes random numbers (list and template identifiers), the time and new row ids.
// The default draws from the system; tests and fixtures install a seeded environment so that what
// the model makes is the same on every run.
#pragma once

#include <QString>
#include <cstdint>
#include <memory>

#include "platform/rtl/datetime.h"

namespace vlx::model {

class IZVEnvironment {
 public:
  virtual ~IZVEnvironment() = default;
  // A number in 0 .. aRange - 1 (0 when aRange <= 0).
  virtual std::int32_t Random(std::int32_t aRange) = 0;
  virtual vlx::rtl::TDateTime Now() = 0;
  // 32 upper-case hexadecimal digits.
  virtual QString NewId() = 0;
};

// Repeatable: a fixed seed, a fixed clock and ids counted up from the seed.
class TZVSeededEnvironment : public IZVEnvironment {
 public:
  explicit TZVSeededEnvironment(std::uint64_t aSeed = 1, vlx::rtl::TDateTime aNow = 45000.5);
  std::int32_t Random(std::int32_t aRange) override;
  vlx::rtl::TDateTime Now() override { return FNow; }
  QString NewId() override;
  void SetNow(vlx::rtl::TDateTime aNow) { FNow = aNow; }

 private:
  std::uint64_t FState;
  std::uint64_t FIdCounter = 0;
  vlx::rtl::TDateTime FNow;
};

IZVEnvironment& ZVEnvironment();
// Installs an environment (nullptr: the system one again).
void SetZVEnvironment(std::shared_ptr<IZVEnvironment> aEnvironment);

// Installs an environment for the lifetime of the guard and restores the previous one.
class TZVEnvironmentScope {
 public:
  explicit TZVEnvironmentScope(std::shared_ptr<IZVEnvironment> aEnvironment);
  ~TZVEnvironmentScope();
  TZVEnvironmentScope(const TZVEnvironmentScope&) = delete;
  TZVEnvironmentScope& operator=(const TZVEnvironmentScope&) = delete;

 private:
  std::shared_ptr<IZVEnvironment> FPrevious;
};

}  // namespace vlx::model
