// Changes of a table's, a row's and a cell's properties: direct while the table stands alone,
// named and undoable through the editor host once it is inserted in an editor's document; copying
// another table's settings; style conversion of cell contents.
#include <algorithm>

#include "document/model/zvtable.h"
#include "platform/rtl/assertion.h"

namespace vlx::model {

namespace {

// Decides between the direct and the undoable path. An inserted table whose document has only the
// null editor host counts as not in an editor, so its changes are applied without undo.
bool InEditor(const TZVTableItemInfo& aTable) {
  return aTable.FState.Contains(TZVTableState::zvtsInserted) && aTable.MainZVData() &&
         &aTable.MainZVData()->EditorHost() != &NullEditorHost();
}

// Copied into AffectSize and AffectWidth of the change record that goes to the editor host.
struct TFlags {
  bool Size, Width;
};

// Horizontal measures count for both size and width, vertical spacings for size alone:
// "CellHSpacing" gives {true, true}, "CellVSpacing" {true, false}. A name not listed, such as
// "Opacity", gives {false, false}.
TFlags TableFlags(const QString& aName) {
  static const QStringList kBoth = {QStringLiteral("BestWidth"),    QStringLiteral("BorderHSpacing"),
                                    QStringLiteral("BorderWidth"),  QStringLiteral("CellBorderWidth"),
                                    QStringLiteral("CellHSpacing"), QStringLiteral("CellHPadding"),
                                    QStringLiteral("CellVPadding")};
  if (kBoth.contains(aName)) return {true, true};
  if (aName == QStringLiteral("BorderVSpacing") || aName == QStringLiteral("CellVSpacing")) return {true, false};
  return {false, false};
}

// Keeps zvtsInserted cleared while a change is applied by name, so that it records nothing itself.
class TNotInserted {
 public:
  // The old flag is read in the initializer list, before the body clears it; reading it later
  // would always give false.
  explicit TNotInserted(TZVTableItemInfo& aTable)
      : FTable(aTable), FWas(aTable.FState.Contains(TZVTableState::zvtsInserted)) {
    aTable.FState.Exclude(TZVTableState::zvtsInserted);
  }
  // Puts back the earlier value instead of simply including the flag, so a table that was not
  // inserted stays that way. Being a destructor, it also runs when the change throws.
  ~TNotInserted() { FTable.FState.Set(TZVTableState::zvtsInserted, FWas); }
  // A copy would restore the flag at its own end, possibly while the first guard still needs it
  // cleared.
  TNotInserted(const TNotInserted&) = delete;
  TNotInserted& operator=(const TNotInserted&) = delete;

 private:
  TZVTableItemInfo& FTable;
  bool FWas;
};

}  // namespace

// Common path of the table, row and cell changes. aApply does the actual writing, while aChanges
// only describes it for the host, so the two must agree. The records are taken by value because
// they are completed here without touching the caller's copies.
void TZVTableItemInfo::RunChanges(TZVUndoType aKind, std::vector<TZVTablePropertyChange> aChanges,
                                  const std::function<void()>& aApply) {
  if (!InEditor(*this)) {
    // Needed on the direct path too: the table may be inserted in a document without an editor,
    // and setters called from aApply must then see it as standing alone.
    TNotInserted guard(*this);
    aApply();
    if (FState.Contains(TZVTableState::zvtsInserted) || MainZVData()) Changed();
    return;
  }
  IZVEditorHost& host = Host();
  const int itemNo = GetMyItemNo();
  // Kind and item number are the same for the whole batch, and overwrite whatever the caller put
  // there.
  for (TZVTablePropertyChange& c : aChanges) {
    c.Kind = aKind;
    c.ItemNo = itemNo;
  }
  // Opened before the try block, so the handler closes only a group that was really begun.
  host.BeginUndoGroup(UndoTypeName(aKind));
  try {
    // Lives inside the try block, so the flag is back before the undo group is closed, on success
    // as well as after an exception.
    TNotInserted guard(*this);
    // A table host gets the records and the callable together, and aApply is then not called here.
    // Without such a host the values are still applied, but no record is handed over.
    if (IZVTableEditorHost* th = TableHost()) th->ChangeProperties(*MainZVData(), aChanges, aApply);
    else aApply();
  } catch (...) {
    // Keeps begin and end paired when the change fails; the exception goes on to the caller and
    // Changed is not reached.
    host.EndUndoGroup();
    throw;
  }
  host.EndUndoGroup();
  Changed();
}

// Standing alone, the table just gets the field written, with no call of Changed here. Once
// inserted, the same write is wrapped in a record for RunChanges. The result of SetPropertyByName
// is dropped, so aName must be a name it knows.
void TZVTableItemInfo::ChangeTableIntProperty(const QString& aName, std::int64_t aValue) {
  if (!FState.Contains(TZVTableState::zvtsInserted)) {
    SetPropertyByName(aName, aValue);
    return;
  }
  const TFlags f = TableFlags(aName);
  TZVTablePropertyChange c;
  c.Name = aName;
  c.IntValue = aValue;
  c.AffectSize = f.Size;
  c.AffectWidth = f.Width;
  RunChanges(TZVUndoType::zvutTable, {c}, [this, aName, aValue] { SetPropertyByName(aName, aValue); });
}

// aIndex must be 0 to 2, as it is not checked. The names stand in the order of the
// FIntegerProperties slots that SetPropertyByName writes: 2 gives "HeadingRowCount", which ends in
// slot 2.
void TZVTableItemInfo::ChangeIntegerProperty(int aIndex, std::int32_t aValue) {
  static const char* const kNames[3] = {"RowBandSize", "ColBandSize", "HeadingRowCount"};
  ChangeTableIntProperty(QString::fromLatin1(kNames[aIndex]), aValue);
}

// Both paths end in the same FColors slot: directly by index, or by a name that SetPropertyByName
// matches back to that index.
void TZVTableItemInfo::SetColor(TZVTableColorProperty aColor, TColor aValue) {
  if (!FState.Contains(TZVTableState::zvtsInserted)) {
    FColors[static_cast<int>(aColor)] = aValue;
    return;
  }
  ChangeTableIntProperty(TableColorPropertyName(aColor), aValue);
}

// Uses the two setters in turn, not the single name "CellPadding" that SetPropertyByName also
// takes, so the paddings are set as two changes.
void TZVTableItemInfo::SetCellPadding(TZVStyleLength aValue) {
  SetCellHPadding(aValue);
  SetCellVPadding(aValue);
}

void TZVTableItemInfo::SetBackgroundStyle(TZVItemBackgroundStyle aValue) {
  if (FState.Contains(TZVTableState::zvtsInserted))
    ChangeTableIntProperty(QStringLiteral("BackgroundStyle"), static_cast<int>(aValue));
  else SetBackgroundStyleDirect(aValue);
}

// Writes the value straight to its field, without recording anything, and serves as the apply step
// of ChangeTableIntProperty. Colors are tried first, then lengths, then the rest; an unknown name
// returns false and alters nothing.
bool TZVTableItemInfo::SetPropertyByName(const QString& aName, std::int64_t aValue) {
  // Most targets are 32 bits wide, so higher bits are lost here. The two outermost rule flags test
  // the full aValue instead.
  const auto v32 = static_cast<std::int32_t>(aValue);
  for (int i = 0; i < ZVTableColorCount; ++i)
    if (aName == TableColorPropertyName(static_cast<TZVTableColorProperty>(i))) {
      FColors[i] = v32;
      return true;
    }
  // Ties a name to a member pointer, so another field of this type needs only a new row in the
  // table below.
  struct TLength {
    const char* Name;
    TZVStyleLength TZVTableItemInfo::*Field;
  };
  static const TLength kLengths[] = {
      {"BorderWidth", &TZVTableItemInfo::FBorderWidth},       {"BorderHSpacing", &TZVTableItemInfo::FBorderHSpacing},
      {"BorderVSpacing", &TZVTableItemInfo::FBorderVSpacing}, {"CellBorderWidth", &TZVTableItemInfo::FCellBorderWidth},
      {"CellHSpacing", &TZVTableItemInfo::FCellHSpacing},     {"CellVSpacing", &TZVTableItemInfo::FCellVSpacing},
      {"CellHPadding", &TZVTableItemInfo::FCellHPadding},     {"CellVPadding", &TZVTableItemInfo::FCellVPadding},
      {"HRuleWidth", &TZVTableItemInfo::FHRuleWidth},         {"VRuleWidth", &TZVTableItemInfo::FVRuleWidth},
      {"BestWidth", &TZVTableItemInfo::FBestWidth},           {"Opacity", &TZVTableItemInfo::FOpacity}};
  for (const TLength& l : kLengths)
    if (aName == QLatin1String(l.Name)) {
      this->*l.Field = v32;
      return true;
    }
  // One value fills both paddings. The enumerations below are clamped to their range before the
  // cast: a BorderStyle of 7 becomes 4, and -1 becomes 0.
  if (aName == QLatin1String("CellPadding")) FCellHPadding = FCellVPadding = v32;
  else if (aName == QLatin1String("BorderStyle"))
    FBorderStyle = static_cast<TZVTableBorderStyle>(std::clamp(v32, 0, 4));
  else if (aName == QLatin1String("CellBorderStyle"))
    FCellBorderStyle = static_cast<TZVTableBorderStyle>(std::clamp(v32, 0, 4));
  else if (aName == QLatin1String("HOutermostRule")) FHOutermostRule = aValue != 0;
  else if (aName == QLatin1String("VOutermostRule")) FVOutermostRule = aValue != 0;
  else if (aName == QLatin1String("RowBandSize")) FIntegerProperties[0] = v32;
  else if (aName == QLatin1String("ColBandSize")) FIntegerProperties[1] = v32;
  else if (aName == QLatin1String("HeadingRowCount")) FIntegerProperties[2] = v32;
  else if (aName == QLatin1String("BackgroundStyle"))
    SetBackgroundStyleDirect(static_cast<TZVItemBackgroundStyle>(std::clamp(v32, 0, 3)));
  else return false;
  return true;
}

// The cell's counterpart of SetPropertyByName, also without recording. Options are taken from the
// full 64-bit value, since they are a bit set and not a number; enumerations are clamped, so a
// VAlign of 9 becomes 3. An unknown name returns false.
bool TZVTableItemInfo::SetCellPropertyByName(TZVTableCellData& aCell, const QString& aName, std::int64_t aValue) {
  const auto v32 = static_cast<std::int32_t>(aValue);
  if (aName == QLatin1String("Color")) aCell.Color = v32;
  else if (aName == QLatin1String("BorderColor")) aCell.BorderColor = v32;
  else if (aName == QLatin1String("BorderLightColor")) aCell.BorderLightColor = v32;
  else if (aName == QLatin1String("Opacity")) aCell.Opacity = v32;
  else if (aName == QLatin1String("BestWidth")) aCell.BestWidth = v32;
  else if (aName == QLatin1String("BestHeight")) aCell.BestHeight = v32;
  else if (aName == QLatin1String("VAlign")) aCell.VAlign = static_cast<TZVCellVAlign>(std::clamp(v32, 0, 3));
  else if (aName == QLatin1String("Rotation")) aCell.Rotation = static_cast<TZVDocRotation>(std::clamp(v32, 0, 3));
  else if (aName == QLatin1String("Options"))
    aCell.Options = TZVTableCellOptions::FromBits(static_cast<std::uint64_t>(aValue));
  else if (aName == QLatin1String("BackgroundStyle"))
    aCell.SetBackgroundStyle(static_cast<TZVItemBackgroundStyle>(std::clamp(v32, 0, 3)));
  else return false;
  return true;
}

bool TZVTableItemInfo::SetCellStrPropertyByName(TZVTableCellData& aCell, const QString& aName, const QString& aValue) {
  if (aName == QLatin1String("Tag")) aCell.Tag = aValue;
  else if (aName == QLatin1String("Hint")) aCell.Hint = aValue;
  else if (aName == QLatin1String("BackgroundImageFileName")) aCell.BackgroundImageFileName = aValue;
  else return false;
  return true;
}

// The cell must exist, as the apply step writes through the pointer fetched here. The caller
// states whether size and width are affected, because TableFlags covers table names only.
void TZVTableItemInfo::ChangeCellIntProperty(int aRow, int aCol, const QString& aName, std::int64_t aValue,
                                             bool aAffectSize, bool aAffectWidth) {
  TZVTableCellData* cell = Cells(aRow, aCol);
  VLX_ASSERT(cell);
  TZVTablePropertyChange c;
  c.Row = aRow;
  c.Col = aCol;
  c.Name = aName;
  c.IntValue = aValue;
  c.AffectSize = aAffectSize;
  c.AffectWidth = aAffectWidth;
  RunChanges(TZVUndoType::zvutTableCell, {c},
             [this, cell, aName, aValue] { SetCellPropertyByName(*cell, aName, aValue); });
}

void TZVTableItemInfo::ChangeCellStrProperty(int aRow, int aCol, const QString& aName, const QString& aValue) {
  TZVTableCellData* cell = Cells(aRow, aCol);
  VLX_ASSERT(cell);
  TZVTablePropertyChange c;
  c.Row = aRow;
  c.Col = aCol;
  c.Name = aName;
  // Tells the host that the value is in StrValue; IntValue and the two size flags keep their
  // defaults.
  c.IsString = true;
  c.StrValue = aValue;
  RunChanges(TZVUndoType::zvutTableCell, {c},
             [this, cell, aName, aValue] { SetCellStrPropertyByName(*cell, aName, aValue); });
}

void TZVTableItemInfo::SetCellBestWidth(TZVHTMLLength aValue, int aRow, int aCol) {
  ChangeCellIntProperty(aRow, aCol, QStringLiteral("BestWidth"), aValue, true, true);
}
// A height can change the table's size but not its width, hence true and false; SetCellBestWidth
// passes true for both.
void TZVTableItemInfo::SetCellBestHeight(TZVStyleLength aValue, int aRow, int aCol) {
  ChangeCellIntProperty(aRow, aCol, QStringLiteral("BestHeight"), aValue, true, false);
}
void TZVTableItemInfo::SetCellRotation(TZVDocRotation aValue, int aRow, int aCol) {
  ChangeCellIntProperty(aRow, aCol, QStringLiteral("Rotation"), static_cast<int>(aValue), true, true);
}
// The set travels as its bits in the 64-bit value, and SetCellPropertyByName rebuilds it with
// FromBits.
void TZVTableItemInfo::SetCellOptions(TZVTableCellOptions aValue, int aRow, int aCol) {
  ChangeCellIntProperty(aRow, aCol, QStringLiteral("Options"), static_cast<std::int64_t>(aValue.Bits()), true, true);
}
// Colors and opacity affect neither size nor width, so both flags are false.
void TZVTableItemInfo::SetCellColor(TColor aValue, int aRow, int aCol) {
  ChangeCellIntProperty(aRow, aCol, QStringLiteral("Color"), aValue, false, false);
}
void TZVTableItemInfo::SetCellOpacity(TZVOpacity aValue, int aRow, int aCol) {
  ChangeCellIntProperty(aRow, aCol, QStringLiteral("Opacity"), aValue, false, false);
}
void TZVTableItemInfo::SetCellBorderColor(TColor aValue, int aRow, int aCol) {
  ChangeCellIntProperty(aRow, aCol, QStringLiteral("BorderColor"), aValue, false, false);
}
void TZVTableItemInfo::SetCellBorderLightColor(TColor aValue, int aRow, int aCol) {
  ChangeCellIntProperty(aRow, aCol, QStringLiteral("BorderLightColor"), aValue, false, false);
}
void TZVTableItemInfo::SetCellVAlign(TZVCellVAlign aValue, int aRow, int aCol) {
  ChangeCellIntProperty(aRow, aCol, QStringLiteral("VAlign"), static_cast<int>(aValue), true, false);
}
void TZVTableItemInfo::SetCellBackgroundStyle(TZVItemBackgroundStyle aValue, int aRow, int aCol) {
  ChangeCellIntProperty(aRow, aCol, QStringLiteral("BackgroundStyle"), static_cast<int>(aValue), false, false);
}
void TZVTableItemInfo::SetCellTag(const QString& aValue, int aRow, int aCol) {
  ChangeCellStrProperty(aRow, aCol, QStringLiteral("Tag"), aValue);
}
void TZVTableItemInfo::SetCellHint(const QString& aValue, int aRow, int aCol) {
  ChangeCellStrProperty(aRow, aCol, QStringLiteral("Hint"), aValue);
}
void TZVTableItemInfo::SetCellBackgroundImageFileName(const QString& aValue, int aRow, int aCol) {
  ChangeCellStrProperty(aRow, aCol, QStringLiteral("BackgroundImageFileName"), aValue);
}

// Equal borders return early, so no undo step is made for a change that does nothing.
void TZVTableItemInfo::SetCellVisibleBorders(bool aLeft, bool aTop, bool aRight, bool aBottom, int aRow, int aCol) {
  TZVTableCellData* cell = Cells(aRow, aCol);
  VLX_ASSERT(cell);
  if (cell->VisibleBorders().IsEqual2(aLeft, aTop, aRight, aBottom)) return;
  TZVTablePropertyChange c;
  c.Row = aRow;
  c.Col = aCol;
  c.Name = QStringLiteral("VisibleBorders");
  // One bit per side: 1 left, 2 top, 4 right, 8 bottom. Top and bottom alone give 2 | 8 = 10.
  c.IntValue = (aLeft ? 1 : 0) | (aTop ? 2 : 0) | (aRight ? 4 : 0) | (aBottom ? 8 : 0);
  // The borders are set directly from the four flags, since SetCellPropertyByName does not know
  // the name "VisibleBorders".
  RunChanges(TZVUndoType::zvutTableCell, {c},
             [cell, aLeft, aTop, aRight, aBottom] { cell->VisibleBorders().SetValues(aLeft, aTop, aRight, aBottom); });
}

// Same bit packing as for a cell, but Row and Col keep their defaults because the change concerns
// the table itself.
void TZVTableItemInfo::SetTableVisibleBorders(bool aLeft, bool aTop, bool aRight, bool aBottom) {
  if (FVisibleBorders.IsEqual2(aLeft, aTop, aRight, aBottom)) return;
  TZVTablePropertyChange c;
  c.Name = QStringLiteral("VisibleBorders");
  c.IntValue = (aLeft ? 1 : 0) | (aTop ? 2 : 0) | (aRight ? 4 : 0) | (aBottom ? 8 : 0);
  RunChanges(TZVUndoType::zvutTable, {c},
             [this, aLeft, aTop, aRight, aBottom] { FVisibleBorders.SetValues(aLeft, aTop, aRight, aBottom); });
}

// A null graphic removes the image, and therefore is not caught by the early return, which stops
// only the reassigning of the very same object.
void TZVTableItemInfo::SetBackgroundImage(const TZVGraphic* aGraphic) {
  if (aGraphic && aGraphic == BackgroundImage()) return;
  auto apply = [this, aGraphic] {
    // The background object is made only for a graphic with content, so clearing a table that has
    // none creates nothing.
    if (aGraphic && !aGraphic->Empty() && !FBackground) FBackground = std::make_unique<TZVBackground>(RootCache());
    if (FBackground) FBackground->AssignImage(aGraphic);
    // Must follow the assignment: only then is it known whether the background still holds
    // anything worth keeping.
    FreeBackgroundIfEmpty();
  };
  if (!InEditor(*this)) return apply();
  // The record carries just the name; the image itself reaches the table through the apply
  // callable, so aGraphic must stay alive during the call.
  TZVTablePropertyChange c;
  c.Name = QStringLiteral("BackgroundImage");
  RunChanges(TZVUndoType::zvutTable, {c}, apply);
}

// Follows SetBackgroundImage, with the cell managing its own background. Outside an editor it
// bypasses RunChanges, and so also the Changed call made there.
void TZVTableItemInfo::SetCellBackgroundImage(const TZVGraphic* aValue, int aRow, int aCol) {
  TZVTableCellData* cell = Cells(aRow, aCol);
  VLX_ASSERT(cell);
  if (aValue && aValue == cell->BackgroundImage()) return;
  if (!InEditor(*this)) return cell->SetBackgroundImage(aValue);
  TZVTablePropertyChange c;
  c.Row = aRow;
  c.Col = aCol;
  c.Name = QStringLiteral("BackgroundImage");
  RunChanges(TZVUndoType::zvutTableCell, {c}, [cell, aValue] { cell->SetBackgroundImage(aValue); });
}

// aRow must name an existing row, since the row is read at once. The record sets Row but leaves
// Col at its default, and an equal value makes no undo step.
void TZVTableItemInfo::SetRowVAlign(TZVCellVAlign aValue, int aRow) {
  TZVTableRow* row = FRows->Get(aRow);
  if (row->VAlign == aValue) return;
  TZVTablePropertyChange c;
  c.Row = aRow;
  c.Name = QStringLiteral("RowVAlign");
  c.IntValue = static_cast<int>(aValue);
  RunChanges(TZVUndoType::zvutTableRow, {c}, [row, aValue] { row->VAlign = aValue; });
}

void TZVTableItemInfo::SetRowPageBreakBefore(bool aValue, int aRow) {
  TZVTableRow* row = FRows->Get(aRow);
  if (row->PageBreakBefore == aValue) return;
  TZVTablePropertyChange c;
  c.Row = aRow;
  c.Name = QStringLiteral("RowPageBreakBefore");
  // The bool is stored as 0 or 1 in the integer value.
  c.IntValue = aValue;
  RunChanges(TZVUndoType::zvutTableRow, {c}, [row, aValue] { row->PageBreakBefore = aValue; });
}

void TZVTableItemInfo::SetRowKeepTogether(bool aValue, int aRow) {
  TZVTableRow* row = FRows->Get(aRow);
  if (row->KeepTogether == aValue) return;
  TZVTablePropertyChange c;
  c.Row = aRow;
  c.Name = QStringLiteral("RowKeepTogether");
  c.IntValue = aValue;
  RunChanges(TZVUndoType::zvutTableRow, {c}, [row, aValue] { row->KeepTogether = aValue; });
}

// Includes the flag whatever its state was, unlike TNotInserted, which restores the earlier one,
// and then reports the change.
void TZVTableItemInfo::AfterUndoChangeProperty() {
  FState.Include(TZVTableState::zvtsInserted);
  Changed();
}

// Borders, image and texts go through their own setters, each as a separate change. The integer
// properties are collected and applied in one RunChanges call, so they share one undo group.
void TZVTableItemInfo::AssignCellAttributes(int aItemNo, int aRow, int aCol, const TZVTableCellData& aCell,
                                            bool aIncludeSize, int aDivColSpan, int aDivRowSpan) {
  (void)aItemNo;
  TZVTableCellData* cell = Cells(aRow, aCol);
  VLX_ASSERT(cell);
  const TZVBooleanRect& vb = aCell.VisibleBorders();
  SetCellVisibleBorders(vb.Left(), vb.Top(), vb.Right(), vb.Bottom(), aRow, aCol);
  // A source without an image passes null, which clears any image the target cell had.
  SetCellBackgroundImage(aCell.HasBackgroundImage() ? aCell.BackgroundImage() : nullptr, aRow, aCol);
  SetCellBackgroundImageFileName(aCell.BackgroundImageFileName, aRow, aCol);
  SetCellHint(aCell.Hint, aRow, aCol);
  SetCellTag(aCell.Tag, aRow, aCol);
  std::vector<TZVTablePropertyChange> changes;
  auto add = [&](const char* aName, std::int64_t aValue) {
    TZVTablePropertyChange c;
    c.Row = aRow;
    c.Col = aCol;
    c.Name = QString::fromLatin1(aName);
    c.IntValue = aValue;
    // Every record in the batch gets the same flags, so without aIncludeSize even VAlign and
    // Rotation are marked as not affecting the size.
    c.AffectSize = c.AffectWidth = aIncludeSize;
    changes.push_back(c);
  };
  add("Color", aCell.Color);
  add("BorderColor", aCell.BorderColor);
  add("Opacity", aCell.Opacity);
  add("BorderLightColor", aCell.BorderLightColor);
  add("VAlign", static_cast<int>(aCell.VAlign));
  add("BackgroundStyle", static_cast<int>(aCell.BackgroundStyle()));
  add("Rotation", static_cast<int>(aCell.Rotation));
  add("Options", static_cast<std::int64_t>(aCell.Options.Bits()));
  if (aIncludeSize) {
    // A spanning cell's size is shared out over the span by integer division: width 300 over 3
    // columns gives 100, and 100 over 3 gives 33. A span of 0 counts as 1, which avoids dividing
    // by zero.
    add("BestWidth", aCell.BestWidth / std::max(1, aDivColSpan));
    add("BestHeight", aCell.BestHeight / std::max(1, aDivRowSpan));
  }
  // The callable holds its own copy of the list. It needs just names and values, so the kind and
  // item number that RunChanges fills into the other copy do not matter.
  RunChanges(TZVUndoType::zvutTableCell, changes, [this, cell, changes] {
    for (const TZVTablePropertyChange& c : changes) SetCellPropertyByName(*cell, c.Name, c.IntValue);
  });
}

// Copies settings of the table as a whole; rows and cells are not touched. Options, print options,
// separators and the image file name are plain assignments that leave no undo record, while the
// others go through setters.
void TZVTableItemInfo::AssignProperties(const TZVTableItemInfo& aSource) {
  FOptions = aSource.FOptions;
  FPrintOptions = aSource.FPrintOptions;
  SetBestWidth(aSource.FBestWidth);
  SetBackgroundImage(aSource.HasBackgroundImage() ? aSource.BackgroundImage() : nullptr);
  SetBackgroundStyle(aSource.BackgroundStyle());
  FBackgroundImageFileName = aSource.FBackgroundImageFileName;
  SetHeadingRowCount(aSource.HeadingRowCount());
  FTextRowSeparator = aSource.FTextRowSeparator;
  FTextColSeparator = aSource.FTextColSeparator;
  SetBorderWidth(aSource.FBorderWidth);
  SetBorderStyle(aSource.FBorderStyle);
  SetBorderVSpacing(aSource.FBorderVSpacing);
  SetBorderHSpacing(aSource.FBorderHSpacing);
  SetCellBorderWidth(aSource.FCellBorderWidth);
  SetOpacity(aSource.FOpacity);
  SetCellHPadding(aSource.FCellHPadding);
  SetCellVPadding(aSource.FCellVPadding);
  SetCellBorderStyle(aSource.FCellBorderStyle);
  SetVRuleWidth(aSource.FVRuleWidth);
  SetHRuleWidth(aSource.FHRuleWidth);
  SetCellVSpacing(aSource.FCellVSpacing);
  SetCellHSpacing(aSource.FCellHSpacing);
  SetVOutermostRule(aSource.FVOutermostRule);
  SetHOutermostRule(aSource.FHOutermostRule);
  SetRowBandSize(aSource.RowBandSize());
  SetColBandSize(aSource.ColBandSize());
  // Goes by index over the full color range, so a color added to the enumeration and its count is
  // copied too.
  for (int i = 0; i < ZVTableColorCount; ++i)
    SetColor(static_cast<TZVTableColorProperty>(i), aSource.GetColor(static_cast<TZVTableColorProperty>(i)));
}

// Runs a style conversion over the contents of all cells or just the selected ones. The table only
// picks the cells and brackets the undo; the table host does the converting. It does nothing if
// editing is off or a required selection is missing.
void TZVTableItemInfo::ApplyStyleConversionToSubZVDatas(int aUserData, bool aSelectedOnly,
                                                        TZVEStyleConversionType aConvType) {
  if (!FOptions.Contains(TZVTableOption::zvtoEditing)) return;
  if (aSelectedOnly && !FState.Contains(TZVTableState::zvtsSelExists)) return;
  IZVTableEditorHost* th = TableHost();
  if (!th || !MainZVData()) return;  // the conversion is the editor's; nothing without one
  // Read once, so that the opening calls below and the closing ones in TEnd follow the same answer
  // even if the state changes in between.
  const bool recording = Recording();
  TZVUndoType group = TZVUndoType::zvutPara;
  // Picks the name of the undo group. The last test relies on enumeration order:
  // zvscParaStyleTemplateReset and every value after it count as style template changes, and what
  // is left stays a paragraph change.
  if (aConvType == TZVEStyleConversionType::zvscTextStyle ||
      aConvType == TZVEStyleConversionType::zvscTextStyleConversion)
    group = TZVUndoType::zvutStyleNo;
  else if (aConvType >= TZVEStyleConversionType::zvscParaStyleTemplateReset) group = TZVUndoType::zvutStyleTemplate;
  const int itemNo = GetMyItemNo();
  // The item modification encloses the undo group. For a conversion of the whole table neither is
  // opened here.
  if (aSelectedOnly && recording) {
    Host().BeginItemModify(*MainZVData(), itemNo);
    Host().BeginUndoGroup(UndoTypeName(group));
  }
  // Closes both brackets in reverse order on leaving the function, also when a conversion throws.
  // It is created after the opening calls, so it never closes what was not opened.
  struct TEnd {
    TZVTableItemInfo& T;
    bool On;
    int ItemNo;
    ~TEnd() {
      if (!On) return;
      T.Host().EndUndoGroup();
      T.Host().EndItemModify(*T.MainZVData(), ItemNo);
    }
  } end{*this, aSelectedOnly && recording, itemNo};
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c) {
      TZVTableCellData* cell = Cells(r, c);
      // Cells can return null for a position in the grid, so that test must come before the cell
      // is used.
      if (!cell || (aSelectedOnly && !IsCellSelected(r, c))) continue;
      th->ApplyToWholeContent(*cell->GetZVData(), aConvType, aUserData);
      // Called per converted cell, so a run that converts nothing does not report a change.
      Changed();
    }
}

}  // namespace vlx::model
