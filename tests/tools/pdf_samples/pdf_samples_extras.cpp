/*
 * Draws the samples for attachments, forms, a signature and the two fax codings. Settings that
 * must be known early are made in the Configure functions, and the Draw functions run while the
 * document is open. Annotation actions, fields and metadata entries are built as unique pointers
 * and moved into the engine, which owns them from then on. The fax picture comes from a function
 * that gives the same pixels on every call, so the copy saved for comparison and the copies drawn
 * are equal.
 */
#include "tests/tools/pdf_samples/pdf_samples_extras.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <random>

namespace vlx::pdf::samples {

namespace {

void Line(TpwPDFEngine& aEngine, double aY, const QString& aText) { aEngine.TextOut(96, aY, aText); }

// Replaces an existing file, so a second run into the same folder starts afresh. The result is
// false when the file cannot be opened or takes fewer bytes than given.
bool WriteFile(const QString& aPath, const QByteArray& aBytes) {
  QFile file(aPath);
  return file.open(QIODevice::WriteOnly) && file.write(aBytes) == aBytes.size();
}

// The name may be empty. DrawForms uses that for pages 2 and 3, and the test then finds a field
// called Signature1.
std::unique_ptr<TpwPDFFormSignatureField> SignatureField(const QString& aName, const TpwRect& aRect) {
  auto field = std::make_unique<TpwPDFFormSignatureField>();
  field->SetFieldName(aName);
  field->SetRect(aRect);
  return field;
}

// Pages count from 1, and the target page is shown fitted to the window.
std::unique_ptr<TpwAnnotGoToAction> GoTo(int aPage) {
  auto action = std::make_unique<TpwAnnotGoToAction>();
  action->SetPage(aPage);
  action->Options = TpwGoToOptions::goFit;
  return action;
}

}  // namespace

void DrawAttachments(TpwPDFEngine& aEngine, const QString& aFolder) {
  QDir().mkpath(aFolder);
  // The files must be on disk before AttachFile is given their paths.
  WriteFile(QDir(aFolder).filePath(QStringLiteral("notes.txt")), "Notes that travel with the document.\n");
  // The line ends are part of the content: 12 + 9 + 8 = 29 bytes. The test compares the extracted
  // file byte by byte and looks for its size in the PDF.
  WriteFile(QDir(aFolder).filePath(QStringLiteral("data.csv")), "name,value\r\nalpha,1\r\nbeta,2\r\n");
  Line(aEngine, 96, QStringLiteral("Two files are attached to this document."));
  aEngine.AttachFile(QDir(aFolder).filePath(QStringLiteral("notes.txt")), QStringLiteral("notes.txt"),
                     QStringLiteral("Notes (plain text)"));
  // The other form of the call takes folder and name separately and gives no description, so only
  // the first file has one.
  aEngine.AttachFile(aFolder, QStringLiteral("data.csv"));
}

void ConfigureForms(TpwPDFEngine& aEngine) {
  // This script must not turn up in the finished file, and the test looks for its absence.
  aEngine.DocEventJSAction().BeforePrint = QStringLiteral("app.alert('lost');");
}

void DrawForms(TpwPDFEngine& aEngine) {
  TpwDocEventJSAction& js = aEngine.DocEventJSAction();
  // The document is already open here, so these scripts are kept.
  js.AfterPrint = QStringLiteral("app.alert('Printed');");
  js.BeforeClose = QStringLiteral("console.println(\"Closing\");");
  auto custom = std::make_unique<TpwPDFCustomDocInfo>();
  custom->Schema = TpwCustomDocInfoSchema::schDublinCore;
  custom->Name = QStringLiteral("source");
  // The angle brackets, ampersand and quotes need escaping in XML. The dash takes three bytes in
  // UTF-8 and the umlaut two, so a length counted in characters would be 3 too small.
  custom->Value = QStringLiteral("Forms <sample> & \"extras\" – ü");
  aEngine.AddCustomDocInfo(std::move(custom));
  auto basic = std::make_unique<TpwPDFCustomDocInfo>();
  basic->Schema = TpwCustomDocInfoSchema::schBasic;
  basic->Name = QStringLiteral("Label");
  basic->Value = QStringLiteral("forms");
  aEngine.AddCustomDocInfo(std::move(basic));
  for (int page = 1; page <= 3; ++page) {
    if (page > 1) aEngine.NewPage();
    Line(aEngine, 96, QStringLiteral("Forms sample, page %1").arg(page));
    // The rectangle has the same bounds as the signature field added next, and marks its place on
    // the page.
    aEngine.Rectangle(96, 140, 336, 200, false);
    aEngine.AddFormItem(
        SignatureField(page == 1 ? QStringLiteral("Approval") : QString(), MakePwRect(96, 140, 336, 200)));
    // Every page gets an action object, even where no action can be written, so the empty case is
    // covered too.
    auto actions = std::make_unique<TpwPageEventAction>();
    actions->PageNo = page;
    // Page 1 opens on itself; page 2 would go to a page not written yet, so its open action is
    // left out; page 3 closes with an address.
    if (page == 1) actions->OpenAction = GoTo(1);
    if (page == 2) actions->OpenAction = GoTo(3);
    if (page == 3) actions->CloseAction = std::make_unique<TpwAnnotLinkAction>(QStringLiteral("https://example.org/"));
    aEngine.AddPageEventAction(std::move(actions));
  }
}

void ConfigureSigned(TpwPDFEngine& aEngine, const QString& aPfx, const QString& aPassword) {
  TpwDigitalSignature& s = aEngine.DigitalSignature;
  s.Enabled = true;
  s.FieldProperties.FieldName = QStringLiteral("Author signature");
  // Left, top, right and bottom: a field of 300 x 80 pixels, below the line of text at y 96.
  s.FieldProperties.FieldBounds = {96, 200, 396, 280};
  s.FieldProperties.FillColor = 0xFFF0F0;
  s.SignatureProperties.Author = QStringLiteral("Vellarix Test Signer");
  s.SignatureProperties.Reason = QStringLiteral("Sample of a signed document");
  s.SignatureProperties.Location = QStringLiteral("Build machine");
  s.SignatureProperties.ContactInfo = QStringLiteral("signer@example.org");
  // Only the path and the password are stored here. A wrong password shows up later as an
  // exception that main reports.
  s.SignatureProperties.CertFileName = aPfx;
  s.SignatureProperties.CertPassword = aPassword;
}

void DrawSigned(TpwPDFEngine& aEngine) {
  Line(aEngine, 96, QStringLiteral("This document is signed; the field below shows the signature."));
}

QImage CcittSource() {
  QImage image(400, 240, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  // Smoothed edges would be grey, which a coding with one bit per pixel cannot hold.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(QPen(Qt::black, 3));
  painter.drawRect(10, 10, 380, 100);
  painter.drawEllipse(30, 20, 80, 80);
  painter.drawLine(130, 20, 370, 100);
  painter.setBrush(Qt::black);
  painter.drawRect(140, 70, 60, 30);
  // Painting ends before setPixel writes to the same image.
  painter.end();
  // Random runs, short and long, below the shapes.
  std::mt19937 random(42);
  for (int y = 120; y < image.height(); ++y) {
    // Even rows start black and odd rows white, so rows beginning with either colour occur.
    bool black = (y % 2) == 0;
    for (int x = 0; x < image.width();) {
      // Rows 120 to 179 get runs of 1 to 9 pixels, the rows below 1 to 300. A run is at least 1,
      // so the loop always advances, and the inner loop cuts a run at the right edge.
      const int run = int(random() % (y < 180 ? 9 : 300)) + 1;
      for (int k = 0; k < run && x < image.width(); ++k, ++x)
        if (black) image.setPixel(x, y, qRgb(0, 0, 0));
      black = !black;
    }
  }
  return image;
}

// Letter measures 816 x 1056 pixels at 96 dpi. A4 would be about 793.7 pixels wide, and its rows
// could fall between the renderer's.
void ConfigureCcitt(TpwPDFEngine& aEngine) {
  // Letter: whole pixels at 96 dpi, so the picture's rows meet the renderer's rows.
  aEngine.Page().SetPaperSize(TpwPaperSize::Letter);
}

void DrawCcitt(TpwPDFEngine& aEngine, TpwOutputImageFormat aFormat) {
  const QImage source = CcittSource();
  aEngine.ImageSettings().SetOutputImageFormat(aFormat);
  aEngine.ImageSettings().Stretch = true;
  // The rectangle has the picture's own size, 400 x 240, so nothing is scaled. Any other size
  // would mix pixels and break the exact comparison in the test.
  aEngine.DrawImage(MakePwRect(96, 96, 96 + source.width(), 96 + source.height()), TpwGraphic{source, {}, {}});
}

}  // namespace vlx::pdf::samples
