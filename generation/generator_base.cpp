#include "generation/generator_base.h"

#include "generation/generator_info.h"
#include "platform/rtl/exception.h"

namespace vlx::generation {

namespace {

TVlxGeneratorBase* GActiveGenerator = nullptr;

}  // namespace

TVlxGeneratorBase* ActiveGenerator() { return GActiveGenerator; }

void SetActiveGenerator(TVlxGeneratorBase* aGenerator) { GActiveGenerator = aGenerator; }

TVlxGeneratorBase::TVlxGeneratorBase() : FGeneratorInfo(new TVlxGeneratorInfo()) {}

TVlxGeneratorBase::~TVlxGeneratorBase() {
  if (GActiveGenerator == this) GActiveGenerator = nullptr;
  delete FGeneratorInfo;
}

QString TVlxGeneratorBase::Kind() const { return QString(); }

void TVlxGeneratorBase::Log(const QString& aLogLines, TVlxGeneratorLogType aLogType) {
  FGeneratorInfo->CountLogLine(aLogType);
  if (OnLog) OnLog(*this, aLogLines, aLogType);
}

void TVlxGeneratorBase::LogException(const std::exception& E) {
  TVlxGeneratorBase* generator = GActiveGenerator;
  if (!generator) return;
  try {
    const QString text = vlx::rtl::ExceptionClassName(E) + QStringLiteral(": ") + vlx::rtl::ExceptionMessage(E);
    generator->Log(QStringLiteral("An exception occurred: [ %1 ]").arg(text), TVlxGeneratorLogType::ltError);
  } catch (...) {
    // A failing log handler must not turn an exception report into a new failure.
  }
}

}  // namespace vlx::generation
