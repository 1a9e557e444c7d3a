// Writes the PDF writer's samples into a folder:
//   pdf_samples OUTDIR [--compression=off] [--pfx=FILE --pfx-password=TEXT]
// signed.pdf is written only with a PFX file (a certificate with its private key). The output is
// reproducible: SOURCE_DATE_EPOCH fixes the clock (and with it the dates, the file identifiers
// and the signing time), and the screen resolution is 96 dpi. ccitt-source.png is the picture
// the two fax samples show.
#include <QCoreApplication>
#include <QDir>
#include <cstdio>
#include <functional>

#include "pdf/pwpdfengine.h"
#include "tests/tools/pdf_samples/pdf_samples_content.h"
#include "tests/tools/pdf_samples/pdf_samples_extras.h"
#include "tests/tools/tool_environment.h"

using namespace vlx::pdf;

namespace {

// The program's own set-up of the engine (pixels at 96 dpi from the page's top left).
void SetUp(TpwPDFEngine& aEngine, const QString& aFile, bool aCompression) {
  // The name carries no extension here. The tests find the result as NAME.pdf, so the engine adds
  // it.
  aEngine.SetFileName(aFile);
  aEngine.SetInputXRes(96);
  aEngine.SetInputYRes(96);
  aEngine.SetMeasurementUnit(TpwUnitType::muPixels);
  aEngine.SetReferencePoint(TpwReferencePoint::rpPage);
  TpwPreferences& p = aEngine.Preferences();
  // The tool runs unattended in a console program, so neither a dialog nor a viewer may come up.
  p.SetShowSetupDialog(false);
  p.SetOpenAfterCreate(false);
  p.SetCalculateVariables(false);
  p.SetUseImagesAsResources(false);
  p.SetProcessAfterEachPage(true);
  // This is only the starting value from the command line. A sample's Configure runs after SetUp
  // and may change it, as "empty" does.
  aEngine.Compression.Enabled = aCompression;
  aEngine.DocInfo().SetTitle(QFileInfo(aFile).completeBaseName());
  aEngine.DocInfo().SetCreator(QStringLiteral("pdf_samples"));
}

// Leaves the font at size 10 whatever it was before, so the body text after a heading does not
// depend on earlier drawing. The x position of 96 is one inch at 96 dpi.
void Heading(TpwPDFEngine& aEngine, double aY, const QString& aText) {
  aEngine.Font().Size = 16;
  aEngine.TextOut(96, aY, aText);
  aEngine.Font().Size = 10;
}

void Empty(TpwPDFEngine&) {}

// Three pages, links to a page and to the web, and an outline A, B (two children, one
// grandchild), C.
void Links(TpwPDFEngine& aEngine) {
  for (int page = 1; page <= 3; ++page) {
    if (page > 1) aEngine.NewPage();
    Heading(aEngine, 96, QStringLiteral("Page %1").arg(page));
    aEngine.TextOut(96, 200, QStringLiteral("Go to page 3"));
    // The link is a rectangle of its own, placed over the text by hand. Nothing ties it to the
    // text, so moving one means moving the other. On pages 1 and 2 the target, page 3, has not
    // been written yet when the link is added.
    auto go = std::make_unique<TpwPDFLinkAnnot>();
    go->Rect = TpwRect{96, 190, 250, 215};
    go->HighlightMode = TpwAnnotHighlightMode::hmInvertBorder;
    auto target = std::make_unique<TpwAnnotGoToAction>();
    target->SetPage(3);
    target->Rect = TpwRect{96, 96, 96, 96};
    go->Action = std::move(target);
    aEngine.AddAnnotItem(std::move(go));
    aEngine.TextOut(96, 250, QStringLiteral("https://example.org/übersicht?q=a b"));
    auto web = std::make_unique<TpwPDFLinkAnnot>();
    web->Rect = TpwRect{96, 240, 400, 265};
    // The address has an umlaut and a space on purpose. The test expects them percent-encoded in
    // the file, as %C3%BC and %20, while the page text above keeps them as typed.
    web->Action = std::make_unique<TpwAnnotLinkAction>(QStringLiteral("https://example.org/übersicht?q=a b"));
    aEngine.AddAnnotItem(std::move(web));
  }
  // AddTOCItem returns the number that later entries name as their parent, and -1 puts an entry at
  // the top level. A parent must therefore be added before its children: B gives b, B.1 is added
  // under b and gives b1, and B.1.a goes under b1.
  const int a = aEngine.AddTOCItem(QStringLiteral("A"), -1, 1, 96);
  const int b = aEngine.AddTOCItem(QStringLiteral("B"), -1, 2, 96);
  const int b1 = aEngine.AddTOCItem(QStringLiteral("B.1 Über"), b, 2, 200);
  aEngine.AddTOCItem(QStringLiteral("B.1.a"), b1, 2, 250);
  aEngine.AddTOCItem(QStringLiteral("B.2 web"), b, QStringLiteral("https://example.org/"));
  aEngine.AddTOCItem(QStringLiteral("C"), -1, 3, 96);
  (void)a;
}

// Shared by the three encryption samples. The page text lies in a stream, while the link address
// and the outline title are strings, so both kinds of data have to be encrypted.
void Encrypted(TpwPDFEngine& aEngine) {
  Heading(aEngine, 96, QStringLiteral("Encrypted sample"));
  aEngine.TextOut(96, 150, QStringLiteral("The user password opens it; printing is not allowed."));
  auto web = std::make_unique<TpwPDFLinkAnnot>();
  web->Rect = TpwRect{96, 140, 400, 165};
  web->Action = std::make_unique<TpwAnnotLinkAction>(QStringLiteral("https://example.org/"));
  aEngine.AddAnnotItem(std::move(web));
  const int root = aEngine.AddTOCItem(QStringLiteral("Encrypted sample"), -1, 1, 96);
  (void)root;
}

void PdfA(TpwPDFEngine& aEngine) {
  Heading(aEngine, 96, QStringLiteral("PDF/A-1b sample"));
  aEngine.TextOut(96, 150, QStringLiteral("Metadata & output intent <sRGB>"));
  aEngine.Rectangle(96, 200, 300, 260, true);
}

// One row per document. Name becomes the file name and the title, Configure runs before BeginDoc,
// and Draw runs between BeginDoc and EndDoc. Both functions must be set, because calling an empty
// std::function throws.
struct TSample {
  const char* Name;
  std::function<void(TpwPDFEngine&)> Draw;
  std::function<void(TpwPDFEngine&)> Configure;
};

// The tests open the files with these two passwords, so a change here has to be made there too.
void Encrypt(TpwPDFEngine& aEngine, TpwPDFEncryptionLevel aLevel) {
  aEngine.Encryption.SetEnabled(true);
  aEngine.Encryption.SetLevel(aLevel);
  aEngine.Encryption.SetUserPassword(QStringLiteral("u1"));
  aEngine.Encryption.SetOwnerPassword(QStringLiteral("o1"));
  // Printing has two permission bits, and both are cleared to forbid it at either quality. The
  // other permissions stay granted, and the test checks one of those as well.
  aEngine.Encryption.SetUserPermissions(AllowAll & ~unsigned(AllowPrint) & ~unsigned(AllowHighResPrint));
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  // Exit code 2 stands for wrong usage, 1 for a failure while writing and 0 for success.
  if (args.isEmpty()) {
    std::fprintf(stderr, "usage: pdf_samples OUTDIR [--compression=off] [--pfx=FILE --pfx-password=TEXT]\n");
    return 2;
  }
  // The clock and the screen resolution are settled before the first engine is created, so all
  // samples are written under the same conditions.
  vlx::tools::InstallSourceDateEnvironment();
  TpwCustomDocumentEngine::SetScreenPPIForTests(96);
  // The folder must be the first argument. The options after it may come in any order.
  const QDir out(args.at(0));
  if (!QDir().mkpath(out.path())) {
    std::fprintf(stderr, "pdf_samples: cannot create %s\n", qPrintable(out.path()));
    return 1;
  }
  const bool compression = !args.contains(QStringLiteral("--compression=off"));
  // The lambdas in the table below hold references to these strings and to the attachment folder,
  // so all of them must outlive the loop.
  QString pfx, pfxPassword;
  for (const QString& arg : args) {
    // The two prefixes cannot be confused, because "--pfx=" has its equals sign where the other
    // has a hyphen. They are 6 and 15 characters long, which gives the numbers passed to mid.
    if (arg.startsWith(QLatin1String("--pfx="))) pfx = arg.mid(6);
    if (arg.startsWith(QLatin1String("--pfx-password="))) pfxPassword = arg.mid(15);
  }
  const QString attached = out.filePath(QStringLiteral("attached-files"));
  // Fills the Configure place of a sample that needs no settings of its own.
  const auto none = [](TpwPDFEngine&) {};
  // The fax tests compare against this picture, so the run stops here if it cannot be saved.
  if (!samples::CcittSource().save(out.filePath(QStringLiteral("ccitt-source.png")))) {
    std::fprintf(stderr, "pdf_samples: cannot write ccitt-source.png\n");
    return 1;
  }
  const TSample samples[] = {
      {"empty", Empty, [](TpwPDFEngine& e) { e.Compression.Enabled = false; }},
      {"text", samples::DrawText, samples::ConfigureText},
      {"shapes", samples::DrawShapes, [](TpwPDFEngine& e) { e.SetBackgroundColor(0xF0E0D0); }},
      {"images", samples::DrawImages, samples::ConfigureImages},
      {"links", Links, [](TpwPDFEngine& e) { e.ViewerPreferences.PageMode = TpwPageMode::pmUseOutlines; }},
      {"rc4-40", Encrypted, [](TpwPDFEngine& e) { Encrypt(e, TpwPDFEncryptionLevel::elRC4_40Bit); }},
      {"rc4-128", Encrypted, [](TpwPDFEngine& e) { Encrypt(e, TpwPDFEncryptionLevel::elRC4_128Bit); }},
      {"aes-128", Encrypted, [](TpwPDFEngine& e) { Encrypt(e, TpwPDFEncryptionLevel::elAES_128Bit); }},
      {"pdfa1b", PdfA, [](TpwPDFEngine& e) { e.PDFVersion = TpwPDFVersion::PDFA_VER1B; }},
      {"attachments", [&attached](TpwPDFEngine& e) { samples::DrawAttachments(e, attached); }, none},
      {"forms", samples::DrawForms, samples::ConfigureForms},
      {"signed", samples::DrawSigned,
       [&pfx, &pfxPassword](TpwPDFEngine& e) { samples::ConfigureSigned(e, pfx, pfxPassword); }},
      {"ccitt3", [](TpwPDFEngine& e) { samples::DrawCcitt(e, TpwOutputImageFormat::ifCCITT3); },
       samples::ConfigureCcitt},
      {"ccitt4", [](TpwPDFEngine& e) { samples::DrawCcitt(e, TpwOutputImageFormat::ifCCITT4); },
       samples::ConfigureCcitt},
  };
  int failures = 0;
  for (const TSample& sample : samples) {
    // Leaving the signed sample out is not counted as a failure, so a run without a certificate
    // can still end with 0.
    if (QLatin1String(sample.Name) == QLatin1String("signed") && pfx.isEmpty()) {
      std::fprintf(stderr, "pdf_samples: signed: no --pfx given, left out\n");
      continue;
    }
    try {
      // Each sample gets a new engine, so fonts, encryption or page settings of one cannot reach
      // the next.
      TpwPDFEngine engine;
      SetUp(engine, out.filePath(QLatin1String(sample.Name)), compression);
      // Configure has to come after SetUp, whose values it may replace, and before BeginDoc.
      sample.Configure(engine);
      engine.BeginDoc();
      sample.Draw(engine);
      engine.EndDoc();
    } catch (const std::exception& e) {
      // An exception costs only its own sample and the loop goes on. With a wrong PFX password,
      // for example, the other samples are still written, failures is 1 and the program ends with
      // 1.
      std::fprintf(stderr, "pdf_samples: %s: %s\n", sample.Name, e.what());
      ++failures;
    }
  }
  return failures == 0 ? 0 : 1;
}
