/*
 * Supplies random numbers, the time and new identifiers from the system or from a seeded,
 * repeatable source. Callers ask one accessor, which falls back to the system source while the
 * shared slot is empty. A scope object fills the slot and puts the former content back when it
 * ends, so nested scopes must end in reverse order.
 */
#include "document/model/zvenvironment.h"

#include <QRandomGenerator>

#include "platform/rtl/ids.h"

namespace vlx::model {

namespace {

class TSystemEnvironment : public IZVEnvironment {
 public:
  std::int32_t Random(std::int32_t aRange) override {
    // The result lies between 0 and aRange - 1; an empty or negative range gives 0.
    return aRange <= 0 ? 0 : static_cast<std::int32_t>(QRandomGenerator::global()->bounded(aRange));
  }
  vlx::rtl::TDateTime Now() override { return vlx::rtl::Now(); }
  QString NewId() override { return vlx::rtl::CreateNewId(); }
};

std::shared_ptr<IZVEnvironment>& Installed() {
  static std::shared_ptr<IZVEnvironment> environment;
  return environment;
}

TSystemEnvironment& SystemEnvironment() {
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

TZVSeededEnvironment::TZVSeededEnvironment(std::uint64_t aSeed, vlx::rtl::TDateTime aNow)
    : FState(aSeed), FIdCounter(aSeed), FNow(aNow) {}

std::int32_t TZVSeededEnvironment::Random(std::int32_t aRange) {
  if (aRange <= 0) return 0;
  return static_cast<std::int32_t>(NextState(FState) % static_cast<std::uint64_t>(aRange));
}

QString TZVSeededEnvironment::NewId() {
  // Identifiers use a counter of their own, so drawing random numbers does not shift them. Seed 41
  // gives a first identifier of thirty zeros and "2A".
  ++FIdCounter;
  return QStringLiteral("%1").arg(FIdCounter, 32, 16, QChar(u'0')).toUpper();
}

IZVEnvironment& ZVEnvironment() {
  if (auto& installed = Installed()) return *installed;
  return SystemEnvironment();
}

void SetZVEnvironment(std::shared_ptr<IZVEnvironment> aEnvironment) { Installed() = std::move(aEnvironment); }

TZVEnvironmentScope::TZVEnvironmentScope(std::shared_ptr<IZVEnvironment> aEnvironment) : FPrevious(Installed()) {
  Installed() = std::move(aEnvironment);
}

TZVEnvironmentScope::~TZVEnvironmentScope() { Installed() = std::move(FPrevious); }

}  // namespace vlx::model
