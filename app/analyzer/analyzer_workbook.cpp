/*
 * Turns lists of text rows into a spreadsheet through the libxlsxwriter table of XlsxApi(). The
 * workbook is built in a scratch file, closed, and only then renamed over the target. A failure
 * while filling the sheets, closing or renaming removes the scratch file before the exception
 * leaves.
 */
#include "app/analyzer/analyzer_workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

#include "app/analyzer/xlsx_api.h"
#include "platform/rtl/exception.h"
#include "platform/rtl/ids.h"

namespace vlx::app {

namespace {

void Check(lxw_error anError) {
  if (anError != LXW_NO_ERROR) throw rtl::Exception(QString::fromUtf8(XlsxApi().lxw_strerror(anError)));
}

// Excel's limit of a cell's text.
constexpr qsizetype kMaxCellText = 32767;

}  // namespace

void WriteWorkbook(const QString& aFileName, const std::vector<TVlxWorkbookSheet>& aSheets) {
  const QFileInfo target(aFileName);
  if (aFileName.isEmpty() || !target.absoluteDir().exists())
    throw rtl::Exception(QStringLiteral("Cannot create the file \"%1\"").arg(aFileName));
  // The scratch file for "report.xlsx" is ".report.xlsx." plus a new id and ".tmp"; it shares the
  // target's folder because a rename cannot cross file systems.
  const QString scratch =
      target.absoluteDir().filePath(QStringLiteral(".%1.%2.tmp").arg(target.fileName(), rtl::CreateNewId()));
  const std::string scratchName = QFile::encodeName(scratch).toStdString();
  const std::string tmpDir = QFile::encodeName(QDir::tempPath()).toStdString();
  lxw_workbook_options options{};
  // In this mode the library flushes a row once a later one begins, so cells must be written in
  // ascending row order, as the loops below do.
  options.constant_memory = LXW_TRUE;
  options.tmpdir = const_cast<char*>(tmpDir.c_str());
  lxw_workbook* workbook = XlsxApi().workbook_new_opt(scratchName.c_str(), &options);
  if (!workbook) throw rtl::Exception(QStringLiteral("Cannot create the file \"%1\"").arg(aFileName));
  try {
    lxw_format* bold = XlsxApi().workbook_add_format(workbook);
    XlsxApi().format_set_bold(bold);
    for (const TVlxWorkbookSheet& sheet : aSheets) {
      lxw_worksheet* worksheet = XlsxApi().workbook_add_worksheet(workbook, sheet.Name.toUtf8().constData());
      if (!worksheet) throw rtl::Exception(QStringLiteral("Cannot add the sheet \"%1\"").arg(sheet.Name));
      qsizetype columns = 0;
      for (const QStringList& row : sheet.Rows) columns = std::max(columns, row.size());
      // With no columns the last index would be -1, which the unsigned column type turns into a
      // huge number.
      if (columns > 0) Check(XlsxApi().worksheet_set_column(worksheet, 0, lxw_col_t(columns - 1), 28, nullptr));
      for (std::size_t r = 0; r < sheet.Rows.size(); ++r) {
        const QStringList& row = sheet.Rows[r];
        for (qsizetype c = 0; c < row.size(); ++c) {
          if (row[c].isEmpty()) continue;
          const QByteArray text = row[c].left(kMaxCellText).toUtf8();
          Check(XlsxApi().worksheet_write_string(worksheet, lxw_row_t(r), lxw_col_t(c), text.constData(),
                                                 r == 0 ? bold : nullptr));
        }
      }
    }
  } catch (...) {
    // Closing frees the workbook and may still write the file, so the removal has to come after
    // it.
    XlsxApi().workbook_close(workbook);
    QFile::remove(scratch);
    throw;
  }
  // Kept outside the try block: a close that fails has already freed the workbook and must not be
  // repeated.
  const lxw_error closed = XlsxApi().workbook_close(workbook);
  if (closed != LXW_NO_ERROR) {
    QFile::remove(scratch);
    Check(closed);
  }
  if (std::rename(scratchName.c_str(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
    QFile::remove(scratch);
    throw rtl::Exception(QStringLiteral("Cannot create the file \"%1\"").arg(aFileName));
  }
}

}  // namespace vlx::app
