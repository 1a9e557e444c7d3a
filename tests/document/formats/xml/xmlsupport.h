// A document for the XML tests: a style sheet, a root document and the component's save and load
// through memory or a folder.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "document/formats/xml/xmlcomponent.h"
#include "document/model/zvdata.h"
#include "document/model/zvdump.h"
#include "document/model/zvroot.h"
#include "document/model/zvstyle.h"
#include "platform/rtl/streams.h"

namespace vlx::testing {

struct TXmlDocument {
  vlx::model::TZVStyle Style;
  vlx::model::TZVRootData Data{&Style};
  vlx::formats::xml::VUvazIrovXML Xml;

  TXmlDocument() { Xml.ZediVeru = &Data; }
  QByteArray Save() {
    vlx::rtl::TBytesStream out;
    Xml.SaveToStream(out);
    return out.Bytes();
  }
  void Load(const QByteArray& aBytes) {
    vlx::rtl::TBytesStream in(aBytes);
    Xml.LoadFromStream(in);
  }
  // A body of items in a file with the default root.
  void LoadBody(const QByteArray& aItems, const QByteArray& aBeforeBody = QByteArray()) {
    Load("<zvxml>" + aBeforeBody + "<document>" + aItems + "</document></zvxml>");
  }
  QString Dump() { return vlx::model::ModelDumpText(Style, &Data); }
};

inline QByteArray ReadAll(const QString& aPath) {
  QFile f(aPath);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline void WriteAll(const QString& aPath, const QByteArray& aBytes) {
  QFile f(aPath);
  if (f.open(QIODevice::WriteOnly)) f.write(aBytes);
}

}  // namespace vlx::testing
