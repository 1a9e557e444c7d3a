/*
 * Turns key/value meta rows of a build into whole values and back: two hex flag words for a CHM
 * window, and the build's overrides of the project settings and date and time formats. Tables of
 * keys drive the loops, so reading, writing and resetting a record go through the same keys. A
 * read starts from the project's values or an empty record and lays over it each stored value that
 * is not the no-override mark; a reset writes those marks. Row access goes through Meta, inside
 * Logged.
 */
#include "data/tagsstatus/func_builds_meta.h"

#include "data/session/data_session.h"

namespace vlx::data {

namespace {

// A boolean meta key, the value assumed when the build has no such row, and the bits it
// contributes.
struct TFlagKey {
  const char* Key;
  bool Default;
  unsigned Flag;
};

// Window buttons: each key adds its flag when true.
const TFlagKey kButtonKeys[] = {
    {"WinBtnShowHideVisible", true, 0x2},   {"WinBtnLocateVisible", false, 0x800},
    {"WinBtnPreviousVisible", true, 0x4},   {"WinBtnNextVisible", true, 0x8},
    {"WinBtnStopVisible", false, 0x10},     {"WinBtnRefreshVisible", false, 0x20},
    {"WinBtnHomeVisible", true, 0x40},      {"WinBtnPrintVisible", true, 0x2000},
    {"WinBtnOptionsVisible", true, 0x1000}, {"WinBtnJump1Visible", false, 0x40000},
    {"WinBtnJump2Visible", false, 0x80000},
};

// Navigation pane: tri-pane, auto sync and advanced search, then the keys below.
constexpr unsigned kPaneBase = 0x20120;
// With every key at its default the word is 0x20120 | 0x40000 | 0x400 | 0x1000 = 0x61520.
const TFlagKey kPaneKeys[] = {
    {"WinPosSave", true, 0x40000},
    {"WinTabSearchVisible", true, 0x400},
    {"WinTabFavoriteVisible", true, 0x1000},
};
// Adds "no button captions" when false.
const TFlagKey kCaptionKey = {"WinBtnCaptionVisible", true, 0x40};

// Pairs a meta key with a pointer to a member of the record, so one loop can read, write or reset
// any string setting; a further string setting needs just a row in the table below.
struct TSettingsKey {
  const char* Key;
  QString TVlxProjectSettings::*Field;
};
using S = TVlxProjectSettings;
const TSettingsKey kSettingsKeys[] = {
    {"ProjectSettingsOverride_caption", &S::Title},
    {"ProjectSettingsOverride_author", &S::Author},
    {"ProjectSettingsOverride_iddefaulttopic", &S::DefaultTopic},
    {"ProjectSettingsOverride_version", &S::Version},
    {"ProjectSettingsOverride_copyright", &S::Copyright},
    {"ProjectSettingsOverride_summary", &S::Summary},
    {"ProjectSettingsOverride_comment", &S::Comment},
};
// These two hold integers and so stay outside the string table; each operation handles them
// separately, with -1 as the mark for no override.
const QString kLanguageKey = QStringLiteral("ProjectSettingsOverride_language");
const QString kCharsetKey = QStringLiteral("ProjectSettingsOverride_charset");

QString DateTimeKey(const TVlxProjectDateTimeFormatKey& aKey) {
  return QStringLiteral("DateTimeOverride_") + QLatin1String(aKey.Key);
}

// Upper-cases the digits alone, so the x stays small, and adds no leading zeros: 12366 gives
// 0x304E.
QString HexText(unsigned aValue) { return QStringLiteral("0x") + QString::number(aValue, 16).toUpper(); }

}  // namespace

// Rows written here are thus the ones seen through the session's VlxBuildsMeta; this object's own
// table is the fallback.
TVlxBuildsMeta& TVlxBuildsMetaEx::Meta() { return Session().VlxBuildsMeta ? *Session().VlxBuildsMeta : *this; }

template <class R>
R TVlxBuildsMetaEx::Logged(const QString& aTitle, const std::function<R()>& aBody) {
  // Catches everything, also what is not a std::exception, and rethrows the same exception, so the
  // caller still gets the original failure after it was logged.
  try {
    return aBody();
  } catch (...) {
    LogException(aTitle);
    throw;
  }
}

// Without stored keys the defaults add 0x2 + 0x4 + 0x8 + 0x40 + 0x1000 + 0x2000 = 0x304E; a stored
// false for WinBtnHomeVisible takes out 0x40 and gives 0x300E.
QString TVlxBuildsMetaEx::GetChmButtonVisibilityHex(const QString& aBuildId) {
  return Logged<QString>(Title(QStringLiteral("GetChmButtonVisibilityHex"), {aBuildId}), [&] {
    unsigned flags = 0;
    for (const TFlagKey& k : kButtonKeys)
      if (Meta().GetItemMetaBoolValue(aBuildId, QLatin1String(k.Key), k.Default)) flags |= k.Flag;
    return HexText(flags);
  });
}

QString TVlxBuildsMetaEx::GetChmNavigationPaneStyleHex(const QString& aBuildId) {
  return Logged<QString>(Title(QStringLiteral("GetChmNavigationPaneStyleHex"), {aBuildId}), [&] {
    unsigned flags = kPaneBase;
    for (const TFlagKey& k : kPaneKeys)
      if (Meta().GetItemMetaBoolValue(aBuildId, QLatin1String(k.Key), k.Default)) flags |= k.Flag;
    // The test is inverted for this key: a stored false adds 0x40, so 0x61520 becomes 0x61560.
    if (!Meta().GetItemMetaBoolValue(aBuildId, QLatin1String(kCaptionKey.Key), kCaptionKey.Default))
      flags |= kCaptionKey.Flag;
    return HexText(flags);
  });
}

TVlxProjectSettings TVlxBuildsMetaEx::GetProjectSettingsOverrides(const QString& aBuildId,
                                                                  bool doIncludeDefaultProjectSettings) {
  return Logged<TVlxProjectSettings>(Title(QStringLiteral("GetProjectSettingsOverrides"), {aBuildId}), [&] {
    TVlxProjectSettings result;
    if (doIncludeDefaultProjectSettings && Session().VlxProjectsEx) {
      result = Session().VlxProjectsEx->GetProjectSettings();
    } else if (!doIncludeDefaultProjectSettings) {
      // Set before the rows are read, so a caller asking for the overrides alone can tell that
      // language or charset has none.
      result.Language = -1;
      result.Charset = -1;
    }
    for (const TSettingsKey& k : kSettingsKeys) {
      // An empty value leaves the field as it was, so an override cannot blank out a project
      // setting.
      const QString value = Meta().GetItemMetaStringValue(aBuildId, QLatin1String(k.Key), QString());
      if (!value.isEmpty()) result.*k.Field = value;
    }
    const int language = Meta().GetItemMetaIntValue(aBuildId, kLanguageKey, -1);
    if (language != -1) result.Language = language;
    const int charset = Meta().GetItemMetaIntValue(aBuildId, kCharsetKey, -1);
    if (charset != -1) result.Charset = charset;
    return result;
  });
}

void TVlxBuildsMetaEx::SetProjectSettingsOverrides(const QString& aBuildId,
                                                   const TVlxProjectSettings& aProjectSettings) {
  const QString title = ClassName() + QStringLiteral(".SetProjectSettingsOverrides(\"") + aBuildId +
                        QStringLiteral("\", PROJECT_SETTINGS)");
  Logged<bool>(title, [&] {
    // Writes the empty fields too, which clears an override stored earlier under the same key.
    for (const TSettingsKey& k : kSettingsKeys)
      Meta().SetItemMetaStringValue(aBuildId, QLatin1String(k.Key), aProjectSettings.*k.Field);
    Meta().SetItemMetaIntValue(aBuildId, kLanguageKey, aProjectSettings.Language);
    Meta().SetItemMetaIntValue(aBuildId, kCharsetKey, aProjectSettings.Charset);
    return true;
  });
}

void TVlxBuildsMetaEx::ResetProjectSettingsOverrides(const QString& aBuildId) {
  Logged<bool>(Title(QStringLiteral("ResetProjectSettingsOverrides"), {aBuildId}), [&] {
    for (const TSettingsKey& k : kSettingsKeys)
      Meta().SetItemMetaStringValue(aBuildId, QLatin1String(k.Key), QString());
    Meta().SetItemMetaIntValue(aBuildId, kLanguageKey, -1);
    Meta().SetItemMetaIntValue(aBuildId, kCharsetKey, -1);
    return true;
  });
}

TVlxProjectDateTimeFormat TVlxBuildsMetaEx::GetProjectDateTimeFormatOverrides(const QString& aBuildId,
                                                                              bool doIncludeDefaultProjectFormat) {
  return Logged<TVlxProjectDateTimeFormat>(Title(QStringLiteral("GetProjectDateTimeFormatOverrides"), {aBuildId}), [&] {
    TVlxProjectDateTimeFormat result;
    if (doIncludeDefaultProjectFormat && Session().VlxProjectsMetaEx)
      result = Session().VlxProjectsMetaEx->GetProjectDateTimeFormat();
    // An empty row keeps the project's format or, without the flag, the field of the fresh record.
    for (const TVlxProjectDateTimeFormatKey& k : ProjectDateTimeFormatKeys) {
      const QString value = Meta().GetItemMetaStringValue(aBuildId, DateTimeKey(k), QString());
      if (!value.isEmpty()) result.*k.Field = value;
    }
    return result;
  });
}

void TVlxBuildsMetaEx::SetProjectDateTimeOverrides(const QString& aBuildId,
                                                   const TVlxProjectDateTimeFormat& aDateTimeFormat) {
  const QString title = ClassName() + QStringLiteral(".SetProjectDateTimeOverrides(\"") + aBuildId +
                        QStringLiteral("\", DATETIME_FORMAT)");
  Logged<bool>(title, [&] {
    for (const TVlxProjectDateTimeFormatKey& k : ProjectDateTimeFormatKeys)
      Meta().SetItemMetaStringValue(aBuildId, DateTimeKey(k), aDateTimeFormat.*k.Field);
    return true;
  });
}

void TVlxBuildsMetaEx::ResetProjectDateTimeFormatOverrides(const QString& aBuildId) {
  Logged<bool>(Title(QStringLiteral("ResetProjectDateTimeFormatOverrides"), {aBuildId}), [&] {
    for (const TVlxProjectDateTimeFormatKey& k : ProjectDateTimeFormatKeys)
      Meta().SetItemMetaStringValue(aBuildId, DateTimeKey(k), QString());
    return true;
  });
}

}  // namespace vlx::data
