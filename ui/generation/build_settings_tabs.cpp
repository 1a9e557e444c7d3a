/*
 * Fills a page of the build settings with the controls of one tab and connects them to a
 * TVlxBuildMetaTabs, which holds the values. Controls read their value once, while the tab is
 * built, and afterwards only write: text when editing ends, choices and checks at once. A reset
 * therefore changes the model first and then calls aReload to have the page show the new values.
 * The handlers keep a reference to the model, so it must outlive the controls on the page.
 */
#include "ui/generation/build_settings_tabs.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/generation/build_meta_tabs.h"
#include "app/generation/build_settings.h"
#include "ui/editor/color_combo.h"

namespace vlx::ui {

namespace {

using app::TVlxBuildMetaTabs;

// The layout has to go first, since a widget takes a new one only while it has none; deleting it
// leaves the widgets alive. Only direct children are listed because each deletes its own children,
// and listing those too would delete them twice.
void Empty(QWidget& aPage) {
  delete aPage.layout();
  const QList<QWidget*> children = aPage.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
  qDeleteAll(children);
}

// The default marker is a placeholder and not text, so a field left empty reads back as an empty
// string.
QLineEdit* TextField(QWidget* aParent, const QString& aText, const QString& aName) {
  auto* edit = new QLineEdit(aText, aParent);
  edit->setAccessibleName(aName);
  edit->setPlaceholderText(app::UseDefaultValue);
  return edit;
}

// A memo that stores when it loses the focus.
class TMemo : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;
  // QPlainTextEdit has no editingFinished signal as QLineEdit has, so the focus events stand in
  // for it. Either callback may be left unset. OnLeave also runs when the focus goes to a popup
  // menu or another window, so what it does must bear being repeated.
  std::function<void()> OnEnter, OnLeave;

 protected:
  void focusInEvent(QFocusEvent* anEvent) override {
    if (OnEnter) OnEnter();
    QPlainTextEdit::focusInEvent(anEvent);
  }
  void focusOutEvent(QFocusEvent* anEvent) override {
    if (OnLeave) OnLeave();
    QPlainTextEdit::focusOutEvent(anEvent);
  }
};

// The current item is set before the caller connects its handler, so building the box stores
// nothing. An index of -1 leaves it without a selection.
QComboBox* Choices(QWidget* aParent, const QStringList& anItems, int aCurrent, const QString& aName) {
  auto* box = new QComboBox(aParent);
  box->addItems(anItems);
  box->setCurrentIndex(aCurrent);
  box->setAccessibleName(aName);
  return box;
}

// Each setting gets a row with its caption and an editor chosen by its Kind. Whatever the editor,
// the value goes back as text through the same store function.
void TemplateSettingsTab(QWidget& aPage, TVlxBuildMetaTabs& aTabs) {
  auto* layout = new QVBoxLayout(&aPage);
  auto* grid = new QTableWidget(static_cast<int>(aTabs.TemplateRows().size()), 2, &aPage);
  grid->setAccessibleName(QStringLiteral("Template settings"));
  grid->horizontalHeader()->setVisible(false);
  grid->verticalHeader()->setVisible(false);
  grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  grid->horizontalHeader()->setStretchLastSection(true);
  auto* description = new QLabel(&aPage);
  description->setWordWrap(true);
  for (int r = 0; r < static_cast<int>(aTabs.TemplateRows().size()); ++r) {
    const app::TVlxTemplateSettingRow& row = aTabs.TemplateRows()[r];
    auto* caption = new QTableWidgetItem(row.Caption);
    caption->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    grid->setItem(r, 0, caption);
    QWidget* editor = nullptr;
    // The row is remembered by its number, so the rows must keep their order as long as the grid
    // stands.
    const auto store = [&aTabs, r](const QString& aText) { aTabs.SetTemplateSetting(r, aText); };
    if (row.Kind == QStringLiteral("bool")) {
      auto* box = new QCheckBox(grid);
      // "True" in any case and "1" are on, and everything else is off. Toggling writes "True" or
      // "False", so a "1" changes its spelling only once the user touches the box.
      box->setChecked(row.Value.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 ||
                      row.Value == QStringLiteral("1"));
      QObject::connect(box, &QCheckBox::toggled, grid,
                       [store](bool isOn) { store(isOn ? QStringLiteral("True") : QStringLiteral("False")); });
      editor = box;
    } else if (row.Kind == QStringLiteral("int")) {
      auto* spin = new QSpinBox(grid);
      // The box limits what it shows: "2000000" appears as 1000000, and text that is no number as
      // 0. Since editingFinished also comes when the focus leaves, the shown number is then what
      // gets stored.
      spin->setRange(-1000000, 1000000);
      spin->setValue(row.Value.toInt());
      QObject::connect(spin, &QSpinBox::editingFinished, grid,
                       [store, spin] { store(QString::number(spin->value())); });
      editor = spin;
    } else if (row.Kind == QStringLiteral("color")) {
      auto* box = new TVlxColorCombo(grid);
      // A colour is kept as a decimal number in text, in both directions.
      box->SetColor(row.Value.toInt());
      QObject::connect(box, &TVlxColorCombo::ColorChanged, grid,
                       [store](app::TColor aColor) { store(QString::number(aColor)); });
      editor = box;
    } else if (row.Kind == QStringLiteral("enum") || row.Kind == QStringLiteral("libpicture")) {
      // A value that is not among the items has index -1, which max turns into 0, so the first
      // item is shown. The setting keeps its old value until the user picks another item. The
      // signal delivers the item's text, which is what store expects.
      auto* box = Choices(grid, row.Items, std::max<int>(0, row.Items.indexOf(row.Value)), row.Caption);
      QObject::connect(box, &QComboBox::currentTextChanged, grid, store);
      editor = box;
    } else if (row.Kind == QStringLiteral("memo")) {
      auto* memo = new TMemo(row.Value, grid);
      // Three lines of text and 10 pixels for the frame: with a line spacing of 16 this gives 58.
      memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 3 + 10);
      memo->OnLeave = [store, memo] { store(memo->toPlainText()); };
      editor = memo;
      // The editor is confined to its cell, so the row has to be made as high as the memo.
      grid->setRowHeight(r, memo->height());
    } else {
      // Any other Kind, unknown ones included, is edited as a single line of text.
      auto* edit = new QLineEdit(row.Value, grid);
      QObject::connect(edit, &QLineEdit::editingFinished, grid, [store, edit] { store(edit->text()); });
      editor = edit;
    }
    editor->setAccessibleName(row.Caption);
    grid->setCellWidget(r, 1, editor);
  }
  // The row is -1 when no cell is current; the label then keeps the last description.
  QObject::connect(grid, &QTableWidget::currentCellChanged, &aPage, [&aTabs, description](int aRow, int, int, int) {
    if (aRow >= 0 && aRow < static_cast<int>(aTabs.TemplateRows().size()))
      description->setText(aTabs.TemplateRows()[aRow].Description);
  });
  layout->addWidget(grid, 1);
  layout->addWidget(description);
}

// Shows the options that can be set for one build. An empty text field stands for the project's
// own value, which the placeholder says.
void OptionsOverridesTab(QWidget& aPage, TVlxBuildMetaTabs& aTabs, const std::function<void()>& aReload) {
  auto* layout = new QVBoxLayout(&aPage);
  layout->addWidget(new QLabel(
      QStringLiteral("Project options can be overridden for this build only. Specify their new values:"), &aPage));
  auto* form = new QFormLayout;
  const app::TVlxOptionOverrides& o = aTabs.Overrides();
  // This helper captures by reference because it is used only while the tab is built. The handler
  // inside it lives longer, so it holds its own copy of the field name.
  const auto text = [&](const char* aCaption, const char* aField, const QString& aValue) {
    QLineEdit* edit = TextField(&aPage, aValue, QString::fromLatin1(aCaption));
    form->addRow(QString::fromLatin1(aCaption), edit);
    QObject::connect(edit, &QLineEdit::editingFinished, &aPage, [&aTabs, edit, field = QString::fromLatin1(aField)] {
      aTabs.SetOverrideText(field, edit->text());
    });
  };
  text("Project title :", "caption", o.Title);
  text("Author :", "author", o.Author);
  // Only captions go into the box. Its index is therefore the position in TopicChoices, and
  // SetDefaultTopic gets that index back; the language and charset boxes below work the same way.
  QStringList topics;
  for (const app::TVlxMetaChoice& choice : aTabs.TopicChoices()) topics << choice.Caption;
  QComboBox* topic = Choices(&aPage, topics, o.DefaultTopic, QStringLiteral("Default topic :"));
  form->addRow(QStringLiteral("Default topic :"), topic);
  text("Version :", "version", o.Version);
  text("Copyright :", "copyright", o.Copyright);
  text("Summary :", "summary", o.Summary);
  // Unlike the line fields, the comment shows the default marker as real text, so the marker has
  // to be kept out of the stored value by the two handlers below.
  auto* comment = new TMemo(o.Comment.isEmpty() ? app::UseDefaultValue : o.Comment, &aPage);
  comment->setAccessibleName(QStringLiteral("Comment :"));
  comment->setFixedHeight(comment->fontMetrics().lineSpacing() * 3 + 10);
  comment->OnEnter = [comment] {
    if (comment->toPlainText() == app::UseDefaultValue) comment->clear();
  };
  // Storing comes before the marker is put back. With no comment set, entering clears the marker,
  // leaving stores an empty string, and only then does the marker return; in the other order the
  // marker itself would become the comment.
  comment->OnLeave = [&aTabs, comment] {
    aTabs.SetOverrideText(QStringLiteral("comment"), comment->toPlainText());
    if (comment->toPlainText().isEmpty()) comment->setPlainText(app::UseDefaultValue);
  };
  form->addRow(QStringLiteral("Comment :"), comment);
  QStringList languages, charsets;
  for (const app::TVlxMetaChoice& choice : aTabs.LanguageChoices()) languages << choice.Caption;
  for (const app::TVlxMetaChoice& choice : aTabs.CharsetChoices()) charsets << choice.Caption;
  QComboBox* language = Choices(&aPage, languages, o.Language, QStringLiteral("Project language :"));
  QComboBox* charset = Choices(&aPage, charsets, o.Charset, QStringLiteral("Project charset :"));
  form->addRow(QStringLiteral("Project language :"), language);
  form->addRow(QStringLiteral("Project charset :"), charset);
  auto* customize = new QPushButton(QStringLiteral("Customize..."), &aPage);
  customize->setAccessibleName(QStringLiteral("Date / Time format :"));
  form->addRow(QStringLiteral("Date / Time format :"), customize);
  layout->addLayout(form);
  auto* reset = new QPushButton(QStringLiteral("Reset"), &aPage);
  layout->addWidget(reset, 0, Qt::AlignLeft);
  layout->addStretch(1);
  QObject::connect(topic, &QComboBox::currentIndexChanged, &aPage,
                   [&aTabs](int anItem) { aTabs.SetDefaultTopic(anItem); });
  QObject::connect(language, &QComboBox::currentIndexChanged, &aPage,
                   [&aTabs](int anItem) { aTabs.SetLanguage(anItem); });
  QObject::connect(charset, &QComboBox::currentIndexChanged, &aPage,
                   [&aTabs](int anItem) { aTabs.SetCharset(anItem); });
  QObject::connect(customize, &QPushButton::clicked, &aPage, [&aTabs] { aTabs.CustomizeDateTimeFormats(); });
  // The handler holds a copy of aReload, because the reference given to this function need not
  // last until the button is clicked.
  QObject::connect(reset, &QPushButton::clicked, &aPage, [&aTabs, aReload] {
    aTabs.ResetOverrides();
    aReload();
  });
}

// One row for each variable, with its name fixed and its value editable. The text is handed on as
// typed, so clearing a field passes an empty string.
void VariablesOverridesTab(QWidget& aPage, TVlxBuildMetaTabs& aTabs) {
  auto* layout = new QVBoxLayout(&aPage);
  layout->addWidget(
      new QLabel(QStringLiteral("Variables can be overridden for this build only. Specify their new value."), &aPage));
  auto* grid = new QTableWidget(static_cast<int>(aTabs.VariableRows().size()), 2, &aPage);
  grid->setAccessibleName(QStringLiteral("Variables overrides"));
  grid->horizontalHeader()->setVisible(false);
  grid->verticalHeader()->setVisible(false);
  grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  grid->horizontalHeader()->setStretchLastSection(true);
  for (int r = 0; r < static_cast<int>(aTabs.VariableRows().size()); ++r) {
    const app::TVlxVariableOverrideRow& row = aTabs.VariableRows()[r];
    auto* caption = new QTableWidgetItem(row.Caption);
    caption->setFlags(Qt::ItemIsEnabled);
    grid->setItem(r, 0, caption);
    auto* edit = new QLineEdit(row.Value, grid);
    edit->setAccessibleName(row.Caption);
    // An empty value shows "<use default value>" in grey.
    edit->setPlaceholderText(app::UseDefaultValue);
    // The handler finds its variable by row number, so VariableRows must not be reordered while
    // the grid is shown.
    QObject::connect(edit, &QLineEdit::editingFinished, grid,
                     [&aTabs, r, edit] { aTabs.SetVariableOverride(r, edit->text()); });
    grid->setCellWidget(r, 1, edit);
  }
  layout->addWidget(grid, 1);
}

QGroupBox* Group(QWidget* aParent, const char* aTitle) {
  auto* group = new QGroupBox(QString::fromLatin1(aTitle), aParent);
  return group;
}

// Builds three groups, for buttons, window position and tabs, inside a scroll area. The helpers
// below bind a control to a setting by its key, so a new setting needs little more than a caption
// and a key.
void ChmTab(QWidget& aPage, TVlxBuildMetaTabs& aTabs, const std::function<void()>& aReload) {
  auto* scroll = new QScrollArea(&aPage);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* inner = new QWidget(scroll);
  auto* layout = new QVBoxLayout(inner);
  (new QVBoxLayout(&aPage))->addWidget(scroll);
  scroll->setWidget(inner);
  // The clicked signal reports the user's action only, not a setChecked from code, so setting the
  // first state stores nothing.
  const auto check = [&](QWidget* aParent, const char* aCaption, const char* aKey) {
    auto* box = new QCheckBox(QString::fromLatin1(aCaption), aParent);
    box->setChecked(aTabs.Bool(QLatin1String(aKey)));
    QObject::connect(box, &QCheckBox::clicked, aParent,
                     [&aTabs, key = QString::fromLatin1(aKey)](bool isOn) { aTabs.SetBool(key, isOn); });
    return box;
  };
  // The value is stored on Enter or when the field loses the focus, not at each key.
  const auto text = [&](QWidget* aParent, const char* aKey, const char* aName) {
    auto* edit = new QLineEdit(aTabs.Text(QLatin1String(aKey)), aParent);
    edit->setAccessibleName(QString::fromLatin1(aName));
    QObject::connect(edit, &QLineEdit::editingFinished, aParent,
                     [&aTabs, edit, key = QString::fromLatin1(aKey)] { aTabs.SetText(key, edit->text()); });
    return edit;
  };
  // The reset must come before the reload, which reads the values again from the model.
  const auto resetButton = [&](QWidget* aParent, const char* aCaption, std::function<void()> aReset) {
    auto* button = new QPushButton(QString::fromLatin1(aCaption), aParent);
    QObject::connect(button, &QPushButton::clicked, aParent, [aReset = std::move(aReset), aReload] {
      aReset();
      aReload();
    });
    return button;
  };

  QGroupBox* buttons = Group(inner, "Visible buttons");
  auto* buttonsLayout = new QGridLayout(buttons);
  auto* bar = new QGridLayout;
  bar->setHorizontalSpacing(2);
  std::vector<QToolButton*> toggles;
  for (const app::TVlxChmButton& b : app::ChmButtons()) {
    auto* toggle = new QToolButton(buttons);
    toggle->setText(QString::fromLatin1(b.Caption));
    toggle->setCheckable(true);
    toggle->setChecked(aTabs.Bool(QLatin1String(b.Key)));
    // Six buttons to a row. The size is read before the button is added, so it equals the button's
    // index: index 7 goes to row 1, column 1.
    bar->addWidget(toggle, static_cast<int>(toggles.size()) / 6, static_cast<int>(toggles.size()) % 6);
    toggles.push_back(toggle);
  }
  // Column 6 holds no button; it takes the spare width and so keeps the others close together at
  // the left.
  bar->setColumnStretch(6, 1);
  // Connected in a loop of its own, because each handler copies the list: inside the first loop
  // the copies would lack the buttons added later.
  for (QToolButton* toggle : toggles)
    QObject::connect(toggle, &QToolButton::clicked, buttons, [&aTabs, toggles] {
      // One click stores the states of all the buttons together, in the order of ChmButtons, which
      // is the order they were created in.
      std::vector<bool> states;
      for (QToolButton* t : toggles) states.push_back(t->isChecked());
      aTabs.SetChmButtons(states);
    });
  buttonsLayout->addLayout(bar, 0, 0, 1, 4);
  buttonsLayout->addWidget(new QLabel(QStringLiteral("Home URL :"), buttons), 1, 0);
  buttonsLayout->addWidget(text(buttons, "WinHomeUrl", "Home URL :"), 1, 1, 1, 3);
  buttonsLayout->addWidget(new QLabel(QStringLiteral("Jump 1 caption :"), buttons), 2, 0);
  buttonsLayout->addWidget(text(buttons, "WinJump1Caption", "Jump 1 caption :"), 2, 1);
  buttonsLayout->addWidget(new QLabel(QStringLiteral("Jump 1 URL :"), buttons), 2, 2);
  buttonsLayout->addWidget(text(buttons, "WinJump1Url", "Jump 1 URL :"), 2, 3);
  buttonsLayout->addWidget(new QLabel(QStringLiteral("Jump 2 caption :"), buttons), 3, 0);
  buttonsLayout->addWidget(text(buttons, "WinJump2Caption", "Jump 2 caption :"), 3, 1);
  buttonsLayout->addWidget(new QLabel(QStringLiteral("Jump 2 URL :"), buttons), 3, 2);
  buttonsLayout->addWidget(text(buttons, "WinJump2Url", "Jump 2 URL :"), 3, 3);
  buttonsLayout->setColumnStretch(1, 1);
  buttonsLayout->setColumnStretch(3, 1);
  buttonsLayout->addWidget(check(buttons, "Show text on toolbar buttons", "WinBtnCaptionVisible"), 4, 0, 1, 2);
  buttonsLayout->addWidget(resetButton(buttons, "Reset buttons settings", [&aTabs] { aTabs.ResetChmButtons(); }), 4, 3,
                           Qt::AlignRight);
  layout->addWidget(buttons);

  QGroupBox* position = Group(inner, "Window size and position");
  auto* positionLayout = new QGridLayout(position);
  int cell = 0;
  for (const auto& [caption, key] : {std::pair{"Left :", "WinPosLeft"}, std::pair{"Top :", "WinPosTop"},
                                     std::pair{"Right :", "WinPosRight"}, std::pair{"Bottom :", "WinPosBottom"}}) {
    // Two fields to a row, each with a label and a box. "Bottom :" is cell 3, so its label is at
    // row 1, column 2 and its box at column 3.
    positionLayout->addWidget(new QLabel(QString::fromLatin1(caption), position), cell / 2, (cell % 2) * 2);
    auto* spin = new QSpinBox(position);
    // Values outside -1 to 100000 are shown as the nearer limit, and an empty or unreadable text
    // as 0.
    spin->setRange(-1, 100000);
    spin->setValue(aTabs.Text(QLatin1String(key)).toInt());
    spin->setAccessibleName(QString::fromLatin1(caption));
    // The key is copied into a QString for the handler, since the loop's own variable is gone by
    // the time it runs.
    QObject::connect(spin, &QSpinBox::editingFinished, position, [&aTabs, spin, k = QString::fromLatin1(key)] {
      aTabs.SetText(k, QString::number(spin->value()));
    });
    positionLayout->addWidget(spin, cell / 2, (cell % 2) * 2 + 1);
    ++cell;
  }
  positionLayout->addWidget(check(position, "Save user-defined size and position", "WinPosSave"), 2, 0, 1, 3);
  positionLayout->addWidget(
      resetButton(position, "Reset size and position settings", [&aTabs] { aTabs.ResetChmPosition(); }), 2, 3,
      Qt::AlignRight);
  layout->addWidget(position);

  QGroupBox* tabs = Group(inner, "Tab settings");
  auto* tabsLayout = new QGridLayout(tabs);
  tabsLayout->addWidget(new QLabel(QStringLiteral("Panel width :"), tabs), 0, 0);
  tabsLayout->addWidget(text(tabs, "WinTabNavWidth", "Panel width :"), 0, 1);
  tabsLayout->addWidget(new QLabel(QStringLiteral("Font :"), tabs), 1, 0);
  tabsLayout->addWidget(text(tabs, "WinTabFontName", "Font :"), 1, 1);
  tabsLayout->addWidget(new QLabel(QStringLiteral("Size :"), tabs), 1, 2);
  tabsLayout->addWidget(text(tabs, "WinTabFontSize", "Size :"), 1, 3);
  tabsLayout->addWidget(check(tabs, "Navigation tab visible", "WinTabNavVisible"), 2, 0, 1, 2);
  tabsLayout->addWidget(check(tabs, "Search tab visible", "WinTabSearchVisible"), 2, 2, 1, 2);
  tabsLayout->addWidget(check(tabs, "Favorite tab visible", "WinTabFavoriteVisible"), 3, 0, 1, 2);
  tabsLayout->addWidget(resetButton(tabs, "Reset tab settings", [&aTabs] { aTabs.ResetChmTabs(); }), 3, 3,
                        Qt::AlignRight);
  layout->addWidget(tabs);
  layout->addStretch(1);
}

// Builds the PDF groups in a scroll area. Encryption governs part of the page: the level, the
// passwords and the permissions can be used only while the document is set to be encrypted.
void PdfTab(QWidget& aPage, TVlxBuildMetaTabs& aTabs, const std::function<void()>& aReload) {
  auto* scroll = new QScrollArea(&aPage);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* inner = new QWidget(scroll);
  auto* layout = new QVBoxLayout(inner);
  (new QVBoxLayout(&aPage))->addWidget(scroll);
  scroll->setWidget(inner);
  // The stored number is the position in the box, so the order of the item list is part of the
  // setting's meaning: inserting an item in the middle would change what saved values select.
  const auto intChoice = [&](QWidget* aParent, const QStringList& anItems, const char* aKey, const char* aName) {
    QComboBox* box = Choices(aParent, anItems, aTabs.Int(QLatin1String(aKey)), QString::fromLatin1(aName));
    QObject::connect(box, &QComboBox::currentIndexChanged, aParent,
                     [&aTabs, key = QString::fromLatin1(aKey)](int anIndex) { aTabs.SetInt(key, anIndex); });
    return box;
  };
  // The items and the keys run in parallel: item i is stored under aKeys[i], so the key list must
  // be at least as long as the item list.
  const auto checkList = [&](QWidget* aParent, const QStringList& anItems, const QStringList& aKeys,
                             const char* aName) {
    auto* list = new QListWidget(aParent);
    list->setAccessibleName(QString::fromLatin1(aName));
    for (int i = 0; i < anItems.size(); ++i) {
      auto* item = new QListWidgetItem(anItems[i], list);
      item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
      item->setCheckState(aTabs.Bool(aKeys[i]) ? Qt::Checked : Qt::Unchecked);
    }
    // The list is made high enough to show every row without scrolling: five rows of 18 pixels
    // give 96.
    list->setFixedHeight(list->sizeHintForRow(0) * int(anItems.size()) + 6);
    // Connected only after the items are filled, as setting a check state also emits itemChanged.
    // The items can be checked but not edited, so a change by the user is a change of the check.
    QObject::connect(list, &QListWidget::itemChanged, aParent, [&aTabs, list, aKeys](QListWidgetItem* anItem) {
      aTabs.SetBool(aKeys[list->row(anItem)], anItem->checkState() == Qt::Checked);
    });
    return list;
  };
  // Each button's id is its index, which idClicked hands to aStore. If aCurrent matches no index,
  // no button starts checked.
  const auto radios = [&](QWidget* aParent, const char* aTitle, const QStringList& anItems, int aCurrent,
                          std::function<void(int)> aStore) {
    QGroupBox* group = Group(aParent, aTitle);
    auto* groupLayout = new QHBoxLayout(group);
    auto* buttons = new QButtonGroup(group);
    for (int i = 0; i < anItems.size(); ++i) {
      auto* radio = new QRadioButton(anItems[i], group);
      radio->setChecked(i == aCurrent);
      buttons->addButton(radio, i);
      groupLayout->addWidget(radio);
    }
    groupLayout->addStretch(1);
    QObject::connect(buttons, &QButtonGroup::idClicked, group, std::move(aStore));
    return group;
  };

  QGroupBox* viewer = Group(inner, "Viewer settings");
  auto* viewerLayout = new QFormLayout(viewer);
  viewerLayout->addRow(QStringLiteral("Page layout :"),
                       intChoice(viewer, app::PdfPageLayouts(), "PdfPageLayout", "Page layout :"));
  viewerLayout->addRow(QStringLiteral("Page mode :"),
                       intChoice(viewer, app::PdfPageModes(), "PdfPageMode", "Page mode :"));
  viewerLayout->addRow(QStringLiteral("Viewer mode :"),
                       checkList(viewer, app::PdfViewerModes(), app::PdfViewerModeKeys(), "Viewer mode :"));
  auto* resetViewer = new QPushButton(QStringLiteral("Reset viewer settings"), viewer);
  QObject::connect(resetViewer, &QPushButton::clicked, viewer, [&aTabs, aReload] {
    aTabs.ResetPdfViewer();
    aReload();
  });
  viewerLayout->addRow(QString(), resetViewer);
  layout->addWidget(viewer);

  layout->addWidget(radios(inner, "Compression level", app::PdfCompressionLevels(),
                           aTabs.Int(QStringLiteral("PdfCompressionLevel")),
                           [&aTabs](int anIndex) { aTabs.SetInt(QStringLiteral("PdfCompressionLevel"), anIndex); }));

  QGroupBox* encryption = Group(inner, "Encryption");
  auto* encryptionLayout = new QFormLayout(encryption);
  // Made without a helper because its click has to do two things: store the setting and switch the
  // dependent controls.
  auto* encrypted = new QCheckBox(QStringLiteral("Encrypt document"), encryption);
  encrypted->setChecked(aTabs.Bool(QStringLiteral("PdfEncrypted")));
  encryptionLayout->addRow(encrypted);
  QComboBox* level = intChoice(encryption, app::PdfEncryptionLevels(), "PdfEncryptionLevel", "Level :");
  encryptionLayout->addRow(QStringLiteral("Level :"), level);
  // Collects the controls that depend on encryption, as the page is built from top to bottom.
  std::vector<QWidget*> gated = {level};
  for (const auto& [caption, key] :
       {std::pair{"Owner password :", "PdfOwnerPwd"}, std::pair{"User password :", "PdfUserPwd"}}) {
    auto* edit = new QLineEdit(aTabs.Text(QLatin1String(key)), encryption);
    edit->setEchoMode(QLineEdit::Password);
    edit->setAccessibleName(QString::fromLatin1(caption));
    QObject::connect(edit, &QLineEdit::editingFinished, encryption,
                     [&aTabs, edit, k = QString::fromLatin1(key)] { aTabs.SetText(k, edit->text()); });
    encryptionLayout->addRow(QString::fromLatin1(caption), edit);
    gated.push_back(edit);
  }
  layout->addWidget(encryption);

  QGroupBox* permissions = Group(inner, "User permissions");
  auto* permissionsLayout = new QFormLayout(permissions);
  // These two go through index functions of their own and not through a key, so the model settles
  // how a position becomes a setting.
  QComboBox* printing = Choices(permissions, app::PdfPrintings(), aTabs.PrintingIndex(), QStringLiteral("Printing:"));
  QComboBox* copying = Choices(permissions, app::PdfCopyings(), aTabs.CopyingIndex(), QStringLiteral("Copying:"));
  QObject::connect(printing, &QComboBox::currentIndexChanged, permissions,
                   [&aTabs](int anIndex) { aTabs.SetPrintingIndex(anIndex); });
  QObject::connect(copying, &QComboBox::currentIndexChanged, permissions,
                   [&aTabs](int anIndex) { aTabs.SetCopyingIndex(anIndex); });
  permissionsLayout->addRow(QStringLiteral("Printing:"), printing);
  permissionsLayout->addRow(QStringLiteral("Copying:"), copying);
  permissionsLayout->addRow(QStringLiteral("Modifying:"),
                            checkList(permissions, app::PdfModifyings(), app::PdfModifyingKeys(), "Modifying:"));
  // The whole group is added as one widget, since disabling it disables everything inside.
  gated.push_back(permissions);
  layout->addWidget(permissions);
  // The list is copied here, so this has to come after the last push_back; a control added later
  // would not be switched.
  const auto gate = [gated](bool isOn) {
    for (QWidget* widget : gated) widget->setEnabled(isOn);
  };
  // Sets the first state by hand, because the handler below runs only when the user clicks.
  // Switching off merely disables the controls: nothing here clears the passwords or permissions,
  // and they show again unchanged when encryption is switched back on.
  gate(encrypted->isChecked());
  QObject::connect(encrypted, &QCheckBox::clicked, encryption, [&aTabs, gate](bool isOn) {
    aTabs.SetBool(QStringLiteral("PdfEncrypted"), isOn);
    gate(isOn);
  });

  layout->addWidget(radios(inner, "True type font embedding", app::PdfFontEmbeddings(),
                           aTabs.Int(QStringLiteral("PdfFontEmbed")),
                           [&aTabs](int anIndex) { aTabs.SetInt(QStringLiteral("PdfFontEmbed"), anIndex); }));
  QGroupBox* exclusions = Group(inner, "Font embedding exclusion list");
  auto* exclusionsLayout = new QVBoxLayout(exclusions);
  // One entry to a line. Empty lines are dropped when the text is split, so "A", a blank line and
  // "B" are stored as two entries; entries are not trimmed, so a line of spaces is kept.
  auto* memo = new TMemo(aTabs.List(QStringLiteral("PdfFontEmbedExclude")).join(u'\n'), exclusions);
  memo->setAccessibleName(QStringLiteral("Font embedding exclusion list"));
  memo->setFixedHeight(memo->fontMetrics().lineSpacing() * 5 + 10);
  memo->OnLeave = [&aTabs, memo] {
    aTabs.SetList(QStringLiteral("PdfFontEmbedExclude"), memo->toPlainText().split(u'\n', Qt::SkipEmptyParts));
  };
  exclusionsLayout->addWidget(memo);
  layout->addWidget(exclusions);
  layout->addStretch(1);
}

}  // namespace

// Clears the page and builds the tab named by aTab, so it serves for the first display and for a
// reload alike. A tab number without a case here leaves the page empty.
void FillBuildSettingsTab(QWidget& aPage, int aTab, TVlxBuildMetaTabs& aTabs, const std::function<void()>& aReload) {
  Empty(aPage);
  switch (aTab) {
    case app::stTemplateSettings: TemplateSettingsTab(aPage, aTabs); break;
    case app::stOptionsOverrides: OptionsOverridesTab(aPage, aTabs, aReload); break;
    case app::stVariablesOverrides: VariablesOverridesTab(aPage, aTabs); break;
    case app::stChm: ChmTab(aPage, aTabs, aReload); break;
    case app::stPdf: PdfTab(aPage, aTabs, aReload); break;
    default: break;
  }
}

}  // namespace vlx::ui
