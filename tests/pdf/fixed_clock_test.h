// A test fixture for PDF documents dated by a fixed clock (2026-03-01 10:20:30 UTC, seed 7) and
// measured at 96 pixels per inch, so that written files are byte for byte the same on every run;
// and the text of one object of a written file.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDateTime>
#include <QTimeZone>
#include <memory>

#include "pdf/pwdocengine.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/environment.h"

namespace vlx::pdf::pdftest {

class TPdfFixedClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TpwCustomDocumentEngine::SetScreenPPIForTests(96);
    const QDateTime when(QDate(2026, 3, 1), QTime(10, 20, 30), QTimeZone::utc());
    FScope = std::make_unique<vlx::rtl::TEnvironmentScope>(
        std::make_shared<vlx::rtl::TSeededEnvironment>(7, vlx::rtl::QDateTimeToDateTime(when.toLocalTime())));
  }
  void TearDown() override { TpwCustomDocumentEngine::SetScreenPPIForTests(0); }

 private:
  std::unique_ptr<vlx::rtl::TEnvironmentScope> FScope;
};

// The text of object aObjNo (from "n 0 obj" to its "endobj").
inline QByteArray ObjectText(const QByteArray& aFile, int aObjNo) {
  const QByteArray head = "\n" + QByteArray::number(aObjNo) + " 0 obj\r\n";
  const qsizetype start = aFile.indexOf(head);
  if (start < 0) return {};
  const qsizetype end = aFile.indexOf("endobj\r\n", start);
  return aFile.mid(start + 1, end - start - 1);
}

}  // namespace vlx::pdf::pdftest
