/*
 * Serves random numbers, the clock and ids through one process-wide slot. Environment() looks in
 * the slot on each call and falls back to a system-backed object when it is empty; SetEnvironment
 * and TEnvironmentScope replace its contents. The seeded variant works from its own state, so
 * equal seeds and equal call sequences give equal results.
 */
#include "platform/rtl/environment.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <QUuid>

namespace vlx::rtl {

namespace {

class TSystemEnvironment : public IEnvironment {
 public:
  std::int32_t Random(std::int32_t aRange) override {
    return aRange <= 0 ? 0 : static_cast<std::int32_t>(QRandomGenerator::global()->bounded(aRange));
  }
  TDateTime Now() override { return SystemNow(); }
  QString NewId() override { return SystemNewId(); }
};

std::shared_ptr<IEnvironment>& Installed() {
  static std::shared_ptr<IEnvironment> environment;
  return environment;
}

TSystemEnvironment& System() {
  static TSystemEnvironment environment;
  return environment;
}

// splitmix64: small, fast and good enough for repeatable identifiers.
std::uint64_t NextState(std::uint64_t& aState) {
  std::uint64_t z = (aState += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

}  // namespace

TDateTime SystemNow() { return QDateTimeToDateTime(QDateTime::currentDateTime()); }

// The 16 raw bytes become exactly 32 hex digits, without braces or dashes.
QString SystemNewId() { return QString::fromLatin1(QUuid::createUuid().toRfc4122().toHex().toUpper()); }

TSeededEnvironment::TSeededEnvironment(std::uint64_t aSeed, TDateTime aNow)
    : FState(aSeed), FIdCounter(aSeed), FNow(aNow) {}

std::int32_t TSeededEnvironment::Random(std::int32_t aRange) {
  // Returns before the modulo, which would divide by zero.
  if (aRange <= 0) return 0;
  return static_cast<std::int32_t>(NextState(FState) % static_cast<std::uint64_t>(aRange));
}

QString TSeededEnvironment::NewId() {
  // Counts before formatting, so seed 1 gives 31 zeros and then a 2.
  ++FIdCounter;
  return QStringLiteral("%1").arg(FIdCounter, 32, 16, QChar(u'0')).toUpper();
}

IEnvironment& Environment() {
  if (auto& installed = Installed()) return *installed;
  return System();
}

void SetEnvironment(std::shared_ptr<IEnvironment> aEnvironment) { Installed() = std::move(aEnvironment); }

// Copies the slot before the body overwrites it; nested scopes must end in reverse order.
TEnvironmentScope::TEnvironmentScope(std::shared_ptr<IEnvironment> aEnvironment) : FPrevious(Installed()) {
  Installed() = std::move(aEnvironment);
}

TEnvironmentScope::~TEnvironmentScope() { Installed() = std::move(FPrevious); }

}  // namespace vlx::rtl
