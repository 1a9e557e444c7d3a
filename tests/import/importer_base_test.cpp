// The importer bracket of one file's import.
#include "data/connection/data_connection.h"
#include "data/session/data_session.h"
#include "import/importers/importer_base.h"
#include "tests/import/import_fixture.h"

using namespace vlx::import;
using vlx::test::TImportTest;

using vlx::test::U;

namespace {

// Checks what surrounds one file's import: the importer is active and the data controls are
// suspended while DoImport runs, and both are undone afterwards. The probe records this state from
// inside, and the test compares it with the state before and after, once for a plain false answer
// and once for an exception.
class ImporterBracket : public TImportTest {};

// An importer that records what the bracket shows it and answers, or raises, as told.
class TProbeImporter : public TVlxImporterBase {
 public:
  using TVlxImporterBase::TVlxImporterBase;
  bool Answer = true;
  bool Raise = false;
  bool WasActive = false;
  int ControlsSuspended = 0;

 protected:
  bool DoImport() override {
    WasActive = Active();
    ControlsSuspended = vlx::data::RunDataSession().modDataConnection->DataControlsUpdateCount();
    // Thrown after the recording, so the raising round has values to compare.
    if (Raise) throw vlx::rtl::EInOutError(U("disk gone"));
    return Answer;
  }
};

TEST_F(ImporterBracket, TheBracketSuspendsTheControlsAndAlwaysCompletes) {
  for (const bool raise : {false, true}) {
    // The path need not exist, as the probe's DoImport opens no file.
    TProbeImporter importer(Context(), U("/x/y.rtf"));
    importer.Raise = raise;
    importer.Answer = false;
    int completions = 0;
    importer.OnComplete = [&](TVlxImporterBase& aSender) {
      EXPECT_EQ(&aSender, &importer);
      EXPECT_FALSE(aSender.Active());
      ++completions;
    };
    const int before = vlx::data::RunDataSession().modDataConnection->DataControlsUpdateCount();
    if (raise) EXPECT_THROW(importer.Import(), vlx::rtl::EInOutError);
    else EXPECT_FALSE(importer.Import());
    EXPECT_TRUE(importer.WasActive);
    EXPECT_EQ(importer.ControlsSuspended, before + 1);
    // The suspension must be released on the exception path too, or the controls would stay frozen
    // for later work.
    EXPECT_EQ(vlx::data::RunDataSession().modDataConnection->DataControlsUpdateCount(), before);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(importer.Active());
  }
}

}  // namespace
