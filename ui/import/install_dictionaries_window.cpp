/*
 * Builds the dialog that takes the path of a local dictionary package and runs the installer on
 * it. The path goes from FInstaller.FileName into the edit box at construction and back again in
 * accept(), just before Install() runs. PickFile only fills the box, so a picked path and a typed
 * one take the same route.
 */
#include "ui/import/install_dictionaries_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/actions/action_images.h"
#include "ui/icons/icon_lists.h"
#include "ui/kit/failure_handler.h"

namespace vlx::ui {

namespace {

// The information line's picture in the large images.
constexpr int DictionaryDownloadImage = 121;
// The negative tag that keeps spell checking out of the box.
constexpr int DictionaryPathTag = -999;

}  // namespace

// FInstaller is held by reference, so the installer must outlive the dialog.
TwinInstallDictionaries::TwinInstallDictionaries(app::TVlxDictionaryInstaller& anInstaller, QWidget* aParent)
    : TVlxDialogBase(QStringLiteral("winInstallDictionaries"),
                     QStringLiteral("Install new OpenOffice.org dictionaries"),
                     QStringLiteral("Specify a valid local OpenOffice.org dictionary file to install."), aParent),
      FInstaller(anInstaller) {
  setWindowTitle(QStringLiteral("Install dictionaries..."));
  setAccessibleName(windowTitle());
  SetHeaderImage(app::aiDictionaries);
  auto* layout = new QVBoxLayout(Body());
  const QString caption = QStringLiteral("Local OpenOffice.org dictionary file:");
  auto* label = new QLabel(caption, Body());
  auto* row = new QHBoxLayout;
  FEdPath = new QLineEdit(Body());
  FEdPath->setObjectName(QStringLiteral("edDictionaryFile"));
  FEdPath->setAccessibleName(caption);
  FEdPath->setProperty("Tag", DictionaryPathTag);
  FEdPath->setText(FInstaller.FileName);
  label->setBuddy(FEdPath);
  auto* pick = new QToolButton(Body());
  pick->setText(QStringLiteral("..."));
  pick->setAccessibleName(QStringLiteral("Pick a dictionary file"));
  row->addWidget(FEdPath, 1);
  row->addWidget(pick);
  layout->addWidget(label);
  layout->addLayout(row);
  layout->addSpacing(12);

  auto* information = new QHBoxLayout;
  auto* picture = new QLabel(Body());
  picture->setPixmap(HeaderImage(DictionaryDownloadImage));
  picture->setAlignment(Qt::AlignTop);
  const QString text = QStringLiteral(
      "Download any dictionary from the OpenOffice.org web page and save it locally. Then specify the local file above "
      "for Vellarix to be able to install it. Click here to download dictionaries...");
  // The whole text is one anchor, styled like plain text. The href is only a token: QLabel does
  // not open it by itself but emits linkActivated, whose handler below ignores it and calls
  // OpenCatalogue().
  FInformation =
      new QLabel(QStringLiteral("<a href=\"catalogue\" style=\"text-decoration: none; color: palette(text)\">%1</a>")
                     .arg(text.toHtmlEscaped()),
                 Body());
  FInformation->setObjectName(QStringLiteral("lblDownload"));
  FInformation->setAccessibleName(text);
  FInformation->setWordWrap(true);
  FInformation->setCursor(Qt::PointingHandCursor);
  FInformation->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
  information->addWidget(picture);
  information->addWidget(FInformation, 1);
  layout->addLayout(information);
  layout->addStretch(1);

  OkButton()->setText(QStringLiteral("Install dictionary"));
  // The base names this button btnOK; a lookup by object name must use btnInstall from here on.
  OkButton()->setObjectName(QStringLiteral("btnInstall"));
  OkButton()->setAccessibleName(OkButton()->text());
  connect(pick, &QToolButton::clicked, this, &TwinInstallDictionaries::PickFile);
  connect(FInformation, &QLabel::linkActivated, this, [this] { FInstaller.OpenCatalogue(); });
  // An explicit size becomes the dialog's minimum at its first showing, here 560 by 250.
  resize(560, 250);
}

// Without a ChooseFile callback the button does nothing, and a cancelled dialog leaves the typed
// path alone.
void TwinInstallDictionaries::PickFile() {
  if (!ChooseFile) return;
  const QString file = ChooseFile(app::TVlxDictionaryInstaller::PackageDialog());
  if (!file.isEmpty()) FEdPath->setText(file);
}

// Closes only when Install() returns true. After false or an exception the window stays open with
// the focus in the path box.
void TwinInstallDictionaries::accept() {
  FInstaller.FileName = FEdPath->text();
  try {
    if (FInstaller.Install()) {
      TVlxDialogBase::accept();
      return;
    }
  } catch (...) {
    // Must be called inside the catch block, because HandleUiFailure rethrows the current
    // exception to read it.
    HandleUiFailure(QStringLiteral("TwinInstallDictionaries.btnInstallClick"));
  }
  FEdPath->setFocus();
}

}  // namespace vlx::ui
