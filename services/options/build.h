// The options of the build command.
#pragma once

#include "services/options/options.h"

namespace vlx::services {

// Collects the build command's options. Values for FExcept and FOnly pile up in the order given,
// repeats included, while overrides are keyed by name, so the last one for a name wins. The
// reference getters expose the members themselves: a caller can change them and must not keep the
// reference longer than the holder.
class TVlxCliOptionsBuild : public IVlxCliOptionsBuild {
 public:
  QStringList& GetExcept() override { return FExcept; }
  QStringList& GetOnly() override { return FOnly; }
  bool GetShowHelp() const override { return FShowHelp; }
  TVlxListOverrides& GetStatusesOverrides() override { return FStatusesOverrides; }
  TVlxListOverrides& GetTagOverrides() override { return FTagOverrides; }
  TVlxStringOverrides& GetTemplateOverrides() override { return FTemplateOverrides; }
  TVlxStringOverrides& GetOutputOverrides() override { return FOutputOverrides; }
  TVlxStringOverrides& GetVariableOverrides() override { return FVariableOverrides; }
  void SetShowHelp(bool aValue) override { FShowHelp = aValue; }
  // Stored as given, without the trimming and the blank check that override texts go through.
  void AddExcept(const QString& aValue) override { FExcept.append(aValue); }
  void AddOnly(const QString& aValue) override { FOnly.append(aValue); }
  void AddOutputOverride(const QString& aValue) override { AddStringOverride(FOutputOverrides, aValue); }
  // "x:a,b" stores the items a and b under x, while "x" alone stores an empty list.
  void AddStatusOverride(const QString& aValue) override { AddListOverride(FStatusesOverrides, aValue); }
  void AddTagOverride(const QString& aValue) override { AddListOverride(FTagOverrides, aValue); }
  void AddTemplateOverride(const QString& aValue) override { AddStringOverride(FTemplateOverrides, aValue); }
  void AddVariableOverride(const QString& aValue) override { AddStringOverride(FVariableOverrides, aValue); }
  void ClearExcept() override { FExcept.clear(); }
  void ClearOnly() override { FOnly.clear(); }

 private:
  // Both helpers drop a text that SplitOverride refuses, and the caller is not told.
  static void AddStringOverride(TVlxStringOverrides& aMap, const QString& aText);
  static void AddListOverride(TVlxListOverrides& aMap, const QString& aText);

  QStringList FExcept;
  QStringList FOnly;
  bool FShowHelp = false;
  TVlxStringOverrides FOutputOverrides;
  TVlxListOverrides FStatusesOverrides;
  TVlxListOverrides FTagOverrides;
  TVlxStringOverrides FTemplateOverrides;
  TVlxStringOverrides FVariableOverrides;
};

}  // namespace vlx::services
