// Each program in programs/ runs and prints exactly its .out file, which the reference compiler
// produced (see programs/make_expected.sh); line ends are compared as LF.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/pascal/rtl.h"
#include "platform/rtl/format.h"
#include "tests/platform/pascal/script_runner.h"

using namespace vlx::pascal;
using namespace vlx::pascal::test;

namespace {

// An unreadable file and an empty one both come back as an empty string, so a caller that must
// tell whether the file was there has to check for emptiness.
QString ReadText(const QString& aPath) {
  QFile f(aPath);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  return QString::fromUtf8(f.readAll());
}

std::vector<std::string> ProgramNames() {
  std::vector<std::string> names;
  for (const QString& n :
       QDir(QStringLiteral(VLX_PROGRAMS_DIR)).entryList({QStringLiteral("*.pas")}, QDir::Files, QDir::Name))
    names.push_back(n.chopped(4).toStdString());
  return names;
}

class PascalPrograms : public testing::TestWithParam<std::string> {};

TEST_P(PascalPrograms, PrintWhatTheReferenceCompilerPrints) {
  // Runs once for each program, so registering into the same global registry has to bear
  // repetition.
  RegisterRuntimeLibrary(TPascalRegistry::Global());
  const QString base = QStringLiteral(VLX_PROGRAMS_DIR "/") + QString::fromStdString(GetParam());
  const QString expected = ReadText(base + QStringLiteral(".out"));
  ASSERT_FALSE(expected.isEmpty()) << "missing " << base.toStdString() << ".out";
  TPascalEngine e;
  // These two routines are registered on this engine rather than in the global registry. Argument
  // 0 is the format string and argument 1 the open array.
  e.RegisterHeader(QStringLiteral("procedure printf(const aFormat: string; const Args: array of TVarRec);"),
                   [](TCallArgs& a) { TPascalEngine::PrintToRunning(vlx::rtl::Format(a.Str(0), a.ConstArray(1))); });
  e.RegisterHeader(
      QStringLiteral("procedure printfln(const aFormat: string; const Args: array of TVarRec);"), [](TCallArgs& a) {
        // The line end is joined to the format before formatting, and the comparison below turns
        // it into LF.
        TPascalEngine::PrintToRunning(vlx::rtl::Format(a.Str(0) + QStringLiteral("\r\n"), a.ConstArray(1)));
      });
  TScriptResult r = RunScript(ReadText(base + QStringLiteral(".pas")), &e);
  ASSERT_TRUE(r.FCompiled) << r.FErrors.join(u'\n').toStdString();
  EXPECT_TRUE(r.FRan) << r.FRunError.FClassName.toStdString() << ": " << r.FRunError.FMessage.toStdString() << " @"
                      << r.FRunError.FLine;
  // Only the script's output is converted, so .out files must be stored with LF line ends.
  EXPECT_EQ(r.FOutput.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).toStdString(), expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Table, PascalPrograms, testing::ValuesIn(ProgramNames()),
                         [](const testing::TestParamInfo<std::string>& i) { return i.param; });

}  // namespace
