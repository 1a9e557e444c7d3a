// LibreOffice converting documents to UTF-8 text in one headless run with its own profile, for the
// tests that check outside readers open what the writers write.
#pragma once


#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

struct TSofficeTexts {
  // Each converted file's text by its base name; a file soffice could not open is missing.
  QHash<QString, QString> Texts;
  bool Finished = false;
  QString Output;
};

// aFilter and aExtension choose another output (HTML shows list paragraphs as <li>).
inline TSofficeTexts SofficeTexts(const QString& aSoffice, const QTemporaryDir& aDir, const QStringList& aFiles,
                                  const QString& aFilter = QStringLiteral("txt:Text (encoded):UTF8"),
                                  const QString& aExtension = QStringLiteral(".txt")) {
  const QString out = aDir.filePath(QStringLiteral("out"));
  QStringList args{QStringLiteral("-env:UserInstallation=file://") + aDir.filePath(QStringLiteral("profile")),
                   QStringLiteral("--headless"),
                   QStringLiteral("--convert-to"),
                   aFilter,
                   QStringLiteral("--outdir"),
                   out};
  args += aFiles;
  QProcess process;
  process.setStandardInputFile(QProcess::nullDevice());
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(aSoffice, args);
  TSofficeTexts result;
  result.Finished = process.waitForFinished(300000);
  result.Output = QString::fromUtf8(process.readAll());
  for (const QString& file : aFiles) {
    const QString name = QFileInfo(file).completeBaseName();
    QFile text(out + u'/' + name + aExtension);
    if (text.open(QIODevice::ReadOnly)) result.Texts.insert(name, QString::fromUtf8(text.readAll()));
  }
  return result;
}

// The opening tag of the last paragraph that starts before aAt in LibreOffice's HTML.
inline QString ParagraphTagBefore(const QString& aHtml, qsizetype aAt) {
  static const QRegularExpression paragraph(QStringLiteral("<p[^>]*>"));
  QRegularExpressionMatch last;
  for (const QRegularExpressionMatch& m : paragraph.globalMatch(aHtml))
    if (m.capturedStart() < aAt) last = m;
  return last.captured();
}
