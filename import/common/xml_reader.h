// XML files of imported material (ePub containers, packages and navigation, extension package
// configuration) read into a small element tree. Reading never fetches anything: a document type
// declaration is accepted and ignored, external entities are never resolved, and internal entity
// expansion is bounded.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <vector>

#include "platform/rtl/exception.h"

namespace vlx::import {

// Not well-formed XML: "The XML file "<name>" cannot be read: <reason> (line <l>, column <c>)".
VLX_DECLARE_EXCEPTION(EImportXmlError, vlx::rtl::EInOutError)

struct TXmlAttribute {
  QString Name;  // local name, without a prefix
  QString Value;
};

struct TXmlElement {
  QString Name;  // local name, without a prefix
  QString QualifiedName;
  QList<TXmlAttribute> Attributes;
  std::vector<TXmlElement> Children;
  QString Text;  // the character data directly inside, in order, without the children's

  bool HasAttribute(const QString& aName) const;
  // The value of the attribute of that local name (case-sensitive); empty when absent.
  QString Attribute(const QString& aName) const;
  // The first child element of that local name (case-sensitive), or nullptr.
  const TXmlElement* Child(const QString& aName) const;
  // The character data of the element and all its descendants, in document order.
  QString AllText() const;
};

struct TXmlReadLimits {
  int MaxDepth = 256;             // deeper elements are left out (Truncated is set)
  int MaxElements = 1000000;      // past it reading fails
  int MaxEntityExpansion = 4096;  // characters internal entities may add
};

struct TXmlDocument {
  TXmlElement Root;  // the document element
  bool HasDocumentType = false;
  bool Truncated = false;  // elements deeper than MaxDepth were left out
};

// Raises EImportXmlError for input that is not well-formed or exceeds MaxElements. References to
// undeclared entities (XHTML's "&nbsp;" and friends) give their HTML character, or nothing.
TXmlDocument ReadXmlDocument(const QByteArray& aBytes, const QString& aName, const TXmlReadLimits& aLimits = {});
// Reads a file; a file that cannot be opened raises EImportXmlError too.
TXmlDocument ReadXmlFile(const QString& aFileName, const TXmlReadLimits& aLimits = {});

}  // namespace vlx::import
