#include "platform/qt/qt_dialogs.h"

#include <QApplication>

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QSlider>
#include <QSpacerItem>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/qt/qt_fonts.h"
#include "platform/qt/qt_placement.h"

namespace wyndra::platform::qt {
namespace {

QString from_utf8(const std::string& s) {
  return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

QStringList from_utf8(const std::vector<std::string>& items) {
  QStringList out;
  out.reserve(static_cast<qsizetype>(items.size()));
  for (const auto& s : items) out << from_utf8(s);
  return out;
}

// Static texts show '&' as Windows does: "&&" is one ampersand, a single one
// marks the mnemonic and is not shown.
QString label_text(const std::string& caption) {
  const QString in = from_utf8(caption);
  QString out;
  out.reserve(in.size());
  for (qsizetype i = 0; i < in.size(); ++i) {
    if (in[i] == u'&') {
      if (i + 1 < in.size() && in[i + 1] == u'&') {
        out += u'&';
        ++i;
      }
      continue;
    }
    out += in[i];
  }
  return out;
}

bool has_place(const Control& c) {
  return c.place.width() > 0 && c.place.height() > 0;
}

bool is_button(ControlKind kind) {
  return kind == ControlKind::button || kind == ControlKind::default_button;
}

// The row the user selected in a list, -1 none.
int selected_row(const QAbstractItemView* view) {
  const QModelIndexList rows = view->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.front().row();
}

bool is_list(ControlKind kind) {
  return kind == ControlKind::list_box || kind == ControlKind::list_view;
}

// A stacked static heads a list when only statics stand between it and a
// stacked list.
bool heads_stacked_list(const std::vector<Control>& controls, std::size_t i) {
  std::size_t j = i;
  while (j < controls.size() && controls[j].kind == ControlKind::label && !has_place(controls[j]))
    ++j;
  return j < controls.size() && !has_place(controls[j]) && is_list(controls[j].kind);
}

// A placed static heads a placed list when it stands over the list's left
// edge, ending at most three rows (24 units) above it.
bool heads_placed_list(const Control& head, const Control& list) {
  if (head.kind != ControlKind::label || !has_place(head)) return false;
  return std::abs(head.place.left - list.place.left) <= 2 &&
         head.place.bottom <= list.place.top + 1 && head.place.bottom >= list.place.top - 24;
}

// Where a list's rows start their text, from the list's left edge: its frame
// and the margin the style leaves before an item's text.
int list_text_offset(QWidget* list) {
  auto* view = qobject_cast<QAbstractItemView*>(list);
  if (!view) return 0;
  const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
  return view->viewport()->mapTo(view, QPoint(0, 0)).x() + margin;
}

// Sets a flag for the life of the scope, restoring what it was.
class Flag {
 public:
  explicit Flag(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~Flag() { flag_ = old_; }
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;

 private:
  bool& flag_;
  bool old_;
};

QStringList list_texts(const QListWidget* list) {
  QStringList out;
  for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
  return out;
}

QStringList combo_texts(const QComboBox* combo) {
  QStringList out;
  for (int i = 0; i < combo->count(); ++i) out << combo->itemText(i);
  return out;
}

// A list-view row holds its columns separated by tabs.
QStringList view_texts(const QTreeWidget* view) {
  QStringList out;
  for (int i = 0; i < view->topLevelItemCount(); ++i) {
    const QTreeWidgetItem* item = view->topLevelItem(i);
    QStringList cells;
    for (int c = 0; c < view->columnCount(); ++c) cells << item->text(c);
    while (!cells.isEmpty() && cells.back().isEmpty()) cells.pop_back();
    out << cells.join(u'\t');
  }
  return out;
}

// A dialog's menu bar: each item sends its command to the dialog.
void add_menu_items(QMenu& menu, const std::vector<MenuItem>& items,
                    const std::function<void(int)>& send) {
  for (const MenuItem& item : items) {
    if (item.separator) {
      menu.addSeparator();
    } else if (item.popup) {
      add_menu_items(*menu.addMenu(from_utf8(item.caption)), item.items, send);
    } else {
      QAction* action = menu.addAction(from_utf8(item.caption));
      action->setEnabled(item.enabled);
      const int command = item.command;
      QObject::connect(action, &QAction::triggered, &menu, [send, command] { send(command); });
    }
  }
}

}  // namespace

// ---- dialog units ----

DialogUnits::DialogUnits(const QFont& font) {
  const QFontMetrics metrics(font);
  const int width = metrics.horizontalAdvance(
      QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  base_x = std::max(1, (width / 26 + 1) / 2);
  base_y = std::max(1, metrics.height());
}

// MulDiv: rounded half away from zero.
int DialogUnits::x(int units) const {
  return static_cast<int>(std::lround(units * base_x / 4.0));
}
int DialogUnits::y(int units) const {
  return static_cast<int>(std::lround(units * base_y / 8.0));
}

// ---- one dialog ----

DialogWindow::DialogWindow(Dialog& model, QWidget* parent, std::shared_ptr<Dialog> keep_alive,
                           ButtonIcons& icons)
    : QDialog(parent), model_(model), keep_alive_(std::move(keep_alive)), icons_(icons) {
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  build();
}

DialogWindow::~DialogWindow() {
  model_.on_changed = nullptr;
  model_.on_end = nullptr;
}

QWidget* DialogWindow::control_widget(int id) const {
  const auto& controls = model_.controls();
  for (std::size_t i = 0; i < controls.size() && i < widgets_.size(); ++i)
    if (controls[i].id == id) return widgets_[i];
  return nullptr;
}

void DialogWindow::build() {
  setWindowTitle(from_utf8(model_.title()));
  if (!model_.font.face.empty()) setFont(dialog_font(model_.font, font()));
  units_ = DialogUnits(font());
  const DialogUnits& units = units_;
  const auto& controls = model_.controls();

  auto* outer = new QVBoxLayout(this);
  if (!model_.menu.popups().empty()) {
    auto* bar = new QMenuBar(this);
    // Delivered from the event loop, after the menu has closed.
    const auto send = [this](int command) {
      QMetaObject::invokeMethod(
          this, [this, command] { guarded([&] { model_.user_menu(command); }); },
          Qt::QueuedConnection);
    };
    for (const MenuItem& top : model_.menu.popups())
      add_menu_items(*bar->addMenu(from_utf8(top.caption)), top.items, send);
    outer->setMenuBar(bar);
  }
  QWidget* area = nullptr;
  int area_right = 0, area_bottom = 0;
  for (const Control& c : controls) {
    if (!has_place(c)) continue;
    placed_ = true;
    area_right = std::max(area_right, c.place.right);
    // A combo box's place includes its drop-down list, which needs no room
    // in the dialog: it counts below by the height it is shown with.
    if (c.kind != ControlKind::combo_box) area_bottom = std::max(area_bottom, c.place.bottom);
  }
  if (placed_) {
    area = new QWidget(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
  }

  const bool any_stacked =
      std::any_of(controls.begin(), controls.end(), [](const Control& c) { return !has_place(c); });
  QVBoxLayout* stack = outer;
  if (placed_ && any_stacked) {
    stack = new QVBoxLayout;
    stack->setContentsMargins(units.x(7), 0, units.x(7), units.y(7));
    outer->addLayout(stack);
  }
  QHBoxLayout* button_row = nullptr;
  QVBoxLayout* list_group = nullptr;  // a list and the statics that head it
  std::vector<std::size_t> open_heads;
  bool has_list = false;
  std::vector<QWidget*> group_boxes;

  widgets_.assign(controls.size(), nullptr);
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const Control& c = controls[i];
    const bool placed = has_place(c);
    QWidget* w = make_widget(i, placed);
    widgets_[i] = w;
    if (placed) {
      w->setParent(area);
      int height = units.y(c.place.height());
      // A combo box's place includes its drop-down list.
      if (c.kind == ControlKind::combo_box) {
        height = w->sizeHint().height();
        const int shown = (height * 8 + units.base_y - 1) / units.base_y;
        area_bottom = std::max(area_bottom, c.place.top + shown);
      }
      w->setGeometry(units.x(c.place.left), units.y(c.place.top), units.x(c.place.width()), height);
      if (c.kind == ControlKind::group_box) group_boxes.push_back(w);
      if (is_list(c.kind))
        for (std::size_t h = 0; h < i; ++h)
          if (heads_placed_list(controls[h], c)) heads_.emplace_back(widgets_[h], w);
      button_row = nullptr;
      continue;
    }
    if (is_button(c.kind)) {
      if (!button_row) {
        button_row = new QHBoxLayout;
        button_row->addStretch(1);
        stack->addLayout(button_row);
      }
      button_row->addWidget(w);
      continue;
    }
    button_row = nullptr;
    if (c.kind == ControlKind::label && heads_stacked_list(controls, i)) {
      // The statics over a list stand directly above it, with no gap.
      if (!list_group) {
        list_group = new QVBoxLayout;
        list_group->setSpacing(0);
        stack->addLayout(list_group, 1);
      }
      list_group->addWidget(w);
      open_heads.push_back(i);
    } else if (is_list(c.kind)) {
      has_list = true;
      if (list_group) {
        list_group->addWidget(w, 1);
        for (std::size_t h : open_heads) heads_.emplace_back(widgets_[h], w);
      } else {
        stack->addWidget(w, 1);
      }
      list_group = nullptr;
      open_heads.clear();
    } else {
      stack->addWidget(w);
    }
  }
  // The template's size; without one, 7 units of margin round the controls.
  if (area)
    area->setFixedSize(units.x(std::max(model_.size.width, area_right + 7)),
                       units.y(std::max(model_.size.height, area_bottom + 7)));
  // Without a list, the room a template's size leaves goes below the controls
  // and above the closing row of buttons.
  if (any_stacked && !has_list) stack->insertStretch(button_row ? stack->count() - 1 : -1, 1);
  // Group boxes are frames drawn behind the controls placed over them.
  for (QWidget* g : group_boxes) g->lower();
  if (!any_stacked) outer->setSizeConstraint(QLayout::SetFixedSize);
  for (std::size_t i = 0; i < widgets_.size(); ++i) refresh_widget(i);
  if (any_stacked && model_.size.width > 0 && model_.size.height > 0)
    resize(QSize(units.x(model_.size.width), units.y(model_.size.height))
               .expandedTo(minimumSizeHint()));
}

void DialogWindow::align_heads() {
  for (const auto& [head, list] : heads_) {
    auto* label = qobject_cast<QLabel*>(head);
    if (!label) continue;
    const int text_left = list->mapTo(this, QPoint(list_text_offset(list), 0)).x();
    const int label_left = label->mapTo(this, QPoint(0, 0)).x();
    QMargins margins = label->contentsMargins();
    margins.setLeft(std::max(0, text_left - label_left));
    label->setContentsMargins(margins);
  }
}

void DialogWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  align_heads();
}

QWidget* DialogWindow::make_widget(std::size_t index, bool placed) {
  const Control& c = model_.controls()[index];
  switch (c.kind) {
    case ControlKind::label: {
      auto* label = new QLabel(this);
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(!c.fixed_pitch);
      if (c.fixed_pitch) label->setFont(fixed_pitch_font(font().pointSize()));
      if (placed) label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      return label;
    }
    case ControlKind::edit: {
      auto* edit = new QLineEdit(this);
      connect(edit, &QLineEdit::textEdited, this, [this, index](const QString& text) {
        user(index, [&](Dialog& d, int id) { d.user_set_text(id, text.toStdString()); });
      });
      return edit;
    }
    case ControlKind::multiline_edit: {
      auto* edit = new QPlainTextEdit(this);
      edit->setTabChangesFocus(true);
      connect(edit, &QPlainTextEdit::textChanged, this, [this, index, edit] {
        // Multi-line edits hold CR LF line ends, as on Windows.
        QString text = edit->toPlainText();
        text.replace(u'\n', QStringLiteral("\r\n"));
        user(index, [&](Dialog& d, int id) { d.user_set_text(id, text.toStdString()); });
      });
      return edit;
    }
    case ControlKind::button:
    case ControlKind::default_button: {
      auto* button = new QPushButton(this);
      if (!c.icon.empty()) {
        button->setIcon(icons_.icon(*style(), c.icon));
        button->setToolTip(from_utf8(c.caption));
        if (placed)
          button->setIconSize(
              QSize(units_.x(c.place.width()) * 2 / 3, units_.y(c.place.height()) * 2 / 3));
      }
      button->setAutoDefault(true);
      button->setDefault(c.kind == ControlKind::default_button);
      connect(button, &QPushButton::clicked, this,
              [this, index] { user(index, [](Dialog& d, int id) { d.user_click(id); }); });
      return button;
    }
    case ControlKind::check_box: {
      auto* box = new QCheckBox(this);
      connect(box, &QCheckBox::clicked, this, [this, index](bool checked) {
        user(index, [checked](Dialog& d, int id) { d.user_check(id, checked); });
      });
      return box;
    }
    case ControlKind::radio_button: {
      auto* radio = new QRadioButton(this);
      // The procedure checks and unchecks the group through the model.
      radio->setAutoExclusive(false);
      connect(radio, &QRadioButton::clicked, this,
              [this, index] { user(index, [](Dialog& d, int id) { d.user_click(id); }); });
      return radio;
    }
    case ControlKind::list_box: {
      auto* list = new QListWidget(this);
      if (c.fixed_pitch) list->setFont(fixed_pitch_font(font().pointSize()));
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      // The selection, not the current row: a list taking the focus makes a
      // row current without the user choosing it.
      connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
              [this, index, list] {
                if (updating_) return;
                const int row = selected_row(list);
                user_later(index, [row](Dialog& d, int id) { d.user_select(id, row); });
              });
      connect(list, &QListWidget::itemDoubleClicked, this, [this, index] {
        user_later(index, [](Dialog& d, int id) { d.command(id, notify::double_clicked); });
      });
      return list;
    }
    case ControlKind::combo_box: {
      auto* combo = new QComboBox(this);
      connect(combo, &QComboBox::activated, this, [this, index](int row) {
        if (updating_) return;
        user_later(index, [row](Dialog& d, int id) { d.user_select(id, row); });
      });
      return combo;
    }
    case ControlKind::group_box: {
      auto* group = new QGroupBox(this);
      if (!placed) {
        // Stacked, it is a heading over the controls that follow.
        group->setFlat(true);
        group->setFixedHeight(group->fontMetrics().height() + 4);
      }
      return group;
    }
    case ControlKind::track_bar: {
      const bool upright = placed && c.place.height() > c.place.width();
      auto* slider = new QSlider(upright ? Qt::Vertical : Qt::Horizontal, this);
      // An upright track bar has its minimum at the top.
      if (upright) slider->setInvertedAppearance(true);
      // The thumb dragged, or released, is told apart from keys and clicks.
      connect(slider, &QSlider::valueChanged, this, [this, index, slider](int value) {
        const bool dragging = slider->isSliderDown();
        user(index, [value, dragging](Dialog& d, int id) {
          if (dragging)
            d.user_drag(id, value);
          else
            d.user_move(id, value);
        });
      });
      connect(slider, &QSlider::sliderReleased, this, [this, index, slider] {
        const int value = slider->value();
        user(index, [value](Dialog& d, int id) { d.user_drag(id, value); });
      });
      return slider;
    }
    case ControlKind::progress_bar: {
      auto* bar = new QProgressBar(this);
      bar->setTextVisible(false);
      return bar;
    }
    case ControlKind::up_down: {
      // Two arrow buttons, up above down; up raises the position by one.
      auto* arrows = new QWidget(this);
      auto* column = new QVBoxLayout(arrows);
      column->setContentsMargins(0, 0, 0, 0);
      column->setSpacing(0);
      for (const int step : {1, -1}) {
        auto* arrow = new QToolButton(arrows);
        arrow->setArrowType(step > 0 ? Qt::UpArrow : Qt::DownArrow);
        arrow->setAutoRepeat(true);
        arrow->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        column->addWidget(arrow);
        connect(arrow, &QToolButton::clicked, this, [this, index, step] {
          user(index, [step](Dialog& d, int id) { d.user_move(id, d.at(id).position + step); });
        });
      }
      return arrows;
    }
    case ControlKind::list_view: {
      auto* view = new QTreeWidget(this);
      view->setRootIsDecorated(false);
      view->setUniformRowHeights(true);
      view->setSelectionMode(QAbstractItemView::SingleSelection);
      view->setSelectionBehavior(QAbstractItemView::SelectRows);
      connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
              [this, index, view] {
                if (updating_) return;
                const int row = selected_row(view);
                user_later(index, [row](Dialog& d, int id) { d.user_select(id, row); });
              });
      // A click on a row, the selected one too, is a click notification of
      // its own, after the selection it made.
      connect(view, &QTreeWidget::clicked, this, [this, index] {
        user_later(index, [](Dialog& d, int id) { d.command(id, notify::clicked); });
      });
      connect(view, &QTreeWidget::itemDoubleClicked, this, [this, index] {
        user_later(index, [](Dialog& d, int id) { d.command(id, notify::double_clicked); });
      });
      return view;
    }
  }
  return new QWidget(this);
}

// Delivered after the view has finished its own change, since the procedure
// may refill the list that sent it.
void DialogWindow::user_later(std::size_t index, std::function<void(Dialog&, int)> action) {
  QMetaObject::invokeMethod(
      this, [this, index, action = std::move(action)] { user(index, action); },
      Qt::QueuedConnection);
}

void DialogWindow::user(std::size_t index, const std::function<void(Dialog&, int)>& action) {
  if (updating_ || index >= model_.controls().size()) return;
  if (failure_) return;
  guarded([&] { action(model_, model_.controls()[index].id); });
  if (failure_) return;
  if (index < widgets_.size() && index < model_.controls().size()) refresh_widget(index);
}

void DialogWindow::guarded(const std::function<void()>& call) {
  // The handler may end the window with it (Escape closes the 3D window and
  // its dialog): the count goes back only on a window still there.
  const QPointer<DialogWindow> self(this);
  ++handling_;
  try {
    call();
  } catch (...) {
    if (self) --handling_;
    fail(std::current_exception());
    return;
  }
  if (self) --handling_;
}

void DialogWindow::fail(std::exception_ptr failure) {
  if (failure_) return;
  failure_ = std::move(failure);
  if (!model_.ended()) model_.end(id_cancel);
  if (keep_alive_) {
    // Modeless: no caller waits for it; the host reports it.
    hide();
    deleteLater();
    if (on_failure) on_failure(take_failure());
  } else {
    done(id_cancel);
  }
}

void DialogWindow::refresh(int id) {
  if (id == 0) setWindowTitle(from_utf8(model_.title()));
  const auto& controls = model_.controls();
  for (std::size_t i = 0; i < controls.size() && i < widgets_.size(); ++i)
    if (controls[i].id == id) refresh_widget(i);
}

void DialogWindow::refresh_widget(std::size_t index) {
  const Flag guard(updating_);
  const Control& c = model_.controls()[index];
  QWidget* w = widgets_[index];
  if (!w) return;
  switch (c.kind) {
    case ControlKind::label:
      static_cast<QLabel*>(w)->setText(label_text(c.caption));
      break;
    case ControlKind::edit: {
      auto* edit = static_cast<QLineEdit*>(w);
      const QString text = from_utf8(c.text);
      if (edit->text() != text) edit->setText(text);
      edit->setReadOnly(c.read_only);
      break;
    }
    case ControlKind::multiline_edit: {
      auto* edit = static_cast<QPlainTextEdit*>(w);
      QString text = from_utf8(c.text);
      text.remove(u'\r');
      if (edit->toPlainText() != text) edit->setPlainText(text);
      break;
    }
    case ControlKind::button:
    case ControlKind::default_button:
      if (c.icon.empty())
        static_cast<QPushButton*>(w)->setText(from_utf8(c.caption));
      else
        w->setToolTip(from_utf8(c.caption));
      break;
    case ControlKind::check_box:
    case ControlKind::radio_button: {
      auto* button = static_cast<QAbstractButton*>(w);
      button->setText(from_utf8(c.caption));
      button->setChecked(c.checked);
      break;
    }
    case ControlKind::list_box: {
      auto* list = static_cast<QListWidget*>(w);
      const QStringList items = from_utf8(c.items);
      if (list_texts(list) != items) {
        list->clear();
        list->addItems(items);
      }
      if (list->currentRow() != c.selection) list->setCurrentRow(c.selection);
      if (c.selection < 0) list->clearSelection();
      break;
    }
    case ControlKind::combo_box: {
      auto* combo = static_cast<QComboBox*>(w);
      const QStringList items = from_utf8(c.items);
      if (combo_texts(combo) != items) {
        combo->clear();
        combo->addItems(items);
      }
      combo->setCurrentIndex(c.selection);
      break;
    }
    case ControlKind::group_box:
      static_cast<QGroupBox*>(w)->setTitle(from_utf8(c.caption));
      break;
    case ControlKind::track_bar: {
      auto* slider = static_cast<QSlider*>(w);
      slider->setRange(c.range_min, c.range_max);
      slider->setValue(c.position);
      break;
    }
    case ControlKind::up_down:
      break;
    case ControlKind::progress_bar: {
      auto* bar = static_cast<QProgressBar*>(w);
      bar->setRange(c.range_min, c.range_max);
      bar->setValue(c.position);
      break;
    }
    case ControlKind::list_view: {
      auto* view = static_cast<QTreeWidget*>(w);
      const QStringList columns = from_utf8(c.columns);
      const int column_count = std::max<int>(1, static_cast<int>(columns.size()));
      QStringList shown_columns;
      for (int i = 0; i < view->columnCount(); ++i) shown_columns << view->headerItem()->text(i);
      if (view->columnCount() != column_count || shown_columns != columns) {
        view->setColumnCount(column_count);
        view->setHeaderHidden(columns.isEmpty());
        if (!columns.isEmpty()) view->setHeaderLabels(columns);
        // The widths the dialog gives, in dialog units; the columns then keep
        // what the user makes of them.
        if (!c.column_widths.empty()) view->header()->setStretchLastSection(false);
        for (std::size_t i = 0; i < c.column_widths.size() && static_cast<int>(i) < column_count;
             ++i)
          if (c.column_widths[i] > 0)
            view->header()->resizeSection(static_cast<int>(i), units_.x(c.column_widths[i]));
      }
      const QStringList rows = from_utf8(c.items);
      if (view_texts(view) != rows) {
        view->clear();
        QList<QTreeWidgetItem*> items;
        for (const QString& row : rows) items << new QTreeWidgetItem(row.split(u'\t'));
        view->addTopLevelItems(items);
      }
      QTreeWidgetItem* wanted = c.selection >= 0 ? view->topLevelItem(c.selection) : nullptr;
      if (view->currentItem() != wanted) view->setCurrentItem(wanted);
      if (!wanted) view->clearSelection();
      break;
    }
  }
  w->setEnabled(c.enabled);
  w->setHidden(!c.visible);
}

void DialogWindow::remember_placement() {
  if (!isVisible()) return;
  const QRect g = frameGeometry();
  model_.placement = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void DialogWindow::finish() {
  remember_placement();
  if (keep_alive_) {
    hide();
    deleteLater();
  } else {
    done(model_.result());
  }
}

// A dialog of several rows, each with its own default button (a calculator):
// Enter presses the one level with the field being edited, or the button
// that has the focus. nullptr when the dialog has one default button or none.
QPushButton* DialogWindow::row_default_button() const {
  std::vector<QPushButton*> defaults;
  const auto& controls = model_.controls();
  for (std::size_t i = 0; i < controls.size() && i < widgets_.size(); ++i)
    if (controls[i].kind == ControlKind::default_button && widgets_[i]->isVisible())
      defaults.push_back(static_cast<QPushButton*>(widgets_[i]));
  if (defaults.size() < 2) return nullptr;
  QWidget* focus = focusWidget();
  if (auto* button = qobject_cast<QPushButton*>(focus)) return button;
  if (!focus) return defaults.front();
  const QRect field(focus->mapTo(this, QPoint(0, 0)), focus->size());
  QPushButton* best = nullptr;
  int best_distance = 0;
  for (QPushButton* button : defaults) {
    const QRect place(button->mapTo(this, QPoint(0, 0)), button->size());
    if (place.bottom() < field.top() || place.top() > field.bottom()) continue;
    const int distance = std::abs(place.center().x() - field.center().x());
    if (!best || distance < best_distance) {
      best = button;
      best_distance = distance;
    }
  }
  return best ? best : defaults.front();
}

// Escape and the close box: IDCANCEL to the procedure, which decides.
void DialogWindow::reject() {
  guarded([this] { model_.command(id_cancel, notify::clicked); });
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
  const bool enter = (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
                     (event->modifiers() == Qt::NoModifier ||
                      (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter));
  if (enter) {
    if (QPushButton* button = row_default_button()) {
      if (button->isEnabled()) button->click();
      return;
    }
    for (QPushButton* button : findChildren<QPushButton*>())
      if (button->isDefault() && button->isVisible()) return QDialog::keyPressEvent(event);
    // No default button: Enter is IDOK, as in a Windows dialog.
    guarded([this] {
      if (const Control* ok = model_.find(id_ok); ok && is_button(ok->kind)) {
        if (ok->enabled) model_.user_click(id_ok);
      } else {
        model_.command(id_ok, notify::clicked);
      }
    });
    return;
  }
  QDialog::keyPressEvent(event);
}

// ---- the host side ----

namespace {

// The main window's menu bar on the screen; empty without one.
QRect menu_bar_area(const QWidget* main) {
  const auto* frame = qobject_cast<const QMainWindow*>(main);
  const QMenuBar* bar = frame ? frame->menuBar() : nullptr;
  if (!bar || !bar->isVisible()) return {};
  return {bar->mapToGlobal(QPoint(0, 0)), bar->size()};
}

// The frame corner a dialog opens at: where it was left, but never over the
// main window's menu bar, which it would hide. A dialog the user may resize
// opens with the size it was left with (a placement of 1 x 1 holds only the
// corner) or, without one, with the size the window gave itself; only a size
// nothing set yet is made now, so that the frame's size is known.
void place_at(DialogWindow& window, const Rect& placement, const QWidget* main) {
  if (placement.width() <= 0 || placement.height() <= 0) return;
  const QLayout* layout = window.layout();
  const bool resizable = layout && layout->sizeConstraint() != QLayout::SetFixedSize;
  if (resizable && placement.width() > 1 && placement.height() > 1) {
    const QSize frame(placement.width(), placement.height());
    window.resize(client_size_in_frame(window, frame, main).expandedTo(window.minimumSizeHint()));
  } else if (!window.testAttribute(Qt::WA_Resized)) {
    window.adjustSize();
  }
  QPoint corner(placement.left, placement.top);
  const QRect menus = menu_bar_area(main);
  if (!menus.isEmpty() && QRect(corner, window.frameGeometry().size()).intersects(menus))
    corner.setY(menus.bottom() + 1);
  place_frame_corner(window, corner, main);
}

QMessageBox::Icon box_icon(BoxIcon icon) {
  switch (icon) {
    case BoxIcon::none:
      return QMessageBox::NoIcon;
    case BoxIcon::information:
      return QMessageBox::Information;
    case BoxIcon::warning:
      return QMessageBox::Warning;
    case BoxIcon::error:
      return QMessageBox::Critical;
  }
  return QMessageBox::Warning;
}

// A message box is as narrow as its text, and the window manager cuts a
// caption that its title bar cannot hold ("Abo...ndra"): the box is made wide
// enough for the caption in a bold title font beside the frame's icon and
// buttons.
void keep_caption_whole(QMessageBox& box) {
  QFont title = box.font();
  title.setBold(true);
  const QFontMetrics metrics(title);
  const int wanted = metrics.horizontalAdvance(box.windowTitle()) + 8 * metrics.height();
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// The screen row just below the main window's menu bar, where a dialog that
// cannot stand beside the window may begin without hiding a menu.
int below_menu_bar(const QWidget& main) {
  const auto* frame = qobject_cast<const QMainWindow*>(&main);
  const QMenuBar* bar = frame ? frame->menuBar() : nullptr;
  // A bar just rebuilt is neither shown nor laid out yet: its hint gives the
  // height it will take.
  int height = 0;
  if (bar) height = bar->isVisible() ? bar->height() : bar->sizeHint().height();
  return main.geometry().top() + height;
}

// Right of the window when that side has room for the dialog, else left of
// it; level with its top as far as the screen allows. Where neither side
// has room: beside the main window, at the screen's edge on the roomier side
// and below the menu bar, so that the dialog covers as little of the drawing
// as it can and hides no menu; beside the 3D window, where its placement
// put it. False when it was not placed.
bool place_beside(DialogWindow& window, const QWidget* beside, bool main_window) {
  if (!beside) return false;
  constexpr int kGap = 8;
  if (!window.testAttribute(Qt::WA_Resized)) window.adjustSize();
  const QRect frame = beside->frameGeometry();
  const QRect area = beside->screen()->availableGeometry();
  const QSize size = window.frameGeometry().size();
  const int room_right = area.right() - frame.right() - kGap;
  const int room_left = frame.left() - kGap - area.left();
  int x = 0;
  int top = frame.top();
  if (room_right >= size.width()) {
    x = frame.right() + kGap;
  } else if (room_left >= size.width()) {
    x = frame.left() - kGap - size.width();
  } else if (main_window) {
    x = room_right >= room_left ? area.right() - size.width() : area.left();
    top = below_menu_bar(*beside) + kGap;
  } else {
    return false;
  }
  x = std::max(area.left(), x);
  const int y = std::max(area.top(), std::min(top, area.bottom() - size.height()));
  place_frame_corner(window, QPoint(x, y), beside);
  return true;
}

}  // namespace

QtDialogs::~QtDialogs() {
  close_all();
}

QWidget* QtDialogs::parent() const {
  QWidget* p = parent_ ? parent_() : nullptr;
  return p && p->isVisible() ? p : nullptr;
}

QWidget* QtDialogs::gl_window() const {
  QWidget* w = gl_window_ ? gl_window_() : nullptr;
  return w && w->isVisible() ? w->window() : nullptr;
}

bool QtDialogs::of_3d_family(const QWidget* w, const QWidget* gl) const {
  for (; w; w = w->parentWidget() ? w->parentWidget()->window() : nullptr)
    if (w == gl) return true;
  return false;
}

QWidget* QtDialogs::asking_window() const {
  QWidget* gl = gl_window();
  if (!gl) return parent();
  // The dialog whose handler asks, innermost first: a prompt after a prompt
  // stays with it, and so over the 3D window, whatever window the window
  // manager has made active meanwhile.
  for (auto it = modal_.rbegin(); it != modal_.rend(); ++it)
    if (*it && (*it)->handling() && (*it)->isVisible())
      return of_3d_family(*it, gl) ? it->data() : parent();
  for (const auto& w : modeless_)
    if (w && w->handling() && w->isVisible()) return of_3d_family(w, gl) ? w.data() : parent();
  QWidget* active = QApplication::activeModalWidget();
  if (!active) active = QApplication::activeWindow();
  return active && active->isVisible() && of_3d_family(active, gl) ? active : parent();
}

int QtDialogs::run_modal(Dialog& dialog) {
  // On the heap and watched: a parent window destroyed meanwhile takes it along.
  QPointer<DialogWindow> window = new DialogWindow(dialog, asking_window(), nullptr, icons_);
  modal_.push_back(window);
  struct Detach {
    Dialog& d;
    QPointer<DialogWindow>& w;
    std::vector<QPointer<DialogWindow>>& running;
    ~Detach() {
      d.on_changed = nullptr;
      d.on_end = nullptr;
      running.pop_back();
      delete w.data();
    }
  } detach{dialog, window, modal_};
  dialog.on_changed = [window](int id) {
    if (window) window->refresh(id);
  };
  dialog.on_end = [window] {
    if (window) window->finish();
  };
  place_at(*window, dialog.placement, parent());
  if (dialog.beside_main_window) place_beside(*window, parent(), true);
  if (dialog.beside_3d_window) place_beside(*window, gl_window(), false);
  dialog.initialise();
  if (!dialog.ended() && window) window->exec();
  // A handler's exception was held back from Qt's event loop: it goes on to
  // the caller (the command's dispatcher) now that the dialog has closed.
  if (window)
    if (std::exception_ptr failure = window->take_failure()) std::rethrow_exception(failure);
  // The loop was left without the procedure ending the dialog (the program
  // is quitting): it ends as cancelled.
  if (!dialog.ended()) dialog.end(id_cancel);
  return dialog.result();
}

void QtDialogs::open_modeless(std::shared_ptr<Dialog> dialog) {
  Dialog& model = *dialog;
  // Owned by the 3D window, the dialog stays above it when a paint makes
  // that window active, and closes with it.
  QWidget* gl = model.owned_by_3d_window ? gl_window() : nullptr;
  auto* window = new DialogWindow(model, gl ? gl : parent(), std::move(dialog), icons_);
  window->setModal(false);
  // The 3D window keeps the keyboard as its dialog shows: its keys stop and
  // pause the playback.
  if (gl) window->setAttribute(Qt::WA_ShowWithoutActivating);
  model.on_changed = [window](int id) { window->refresh(id); };
  model.on_end = [window] { window->finish(); };
  window->on_failure = [this, &model](std::exception_ptr failure) {
    if (on_dialog_failure) on_dialog_failure(model, std::move(failure));
  };
  place_at(*window, model.placement, parent());
  if (model.beside_main_window) place_beside(*window, parent(), true);
  if (model.beside_3d_window) place_beside(*window, gl, false);
  modeless_.erase(std::remove(modeless_.begin(), modeless_.end(), nullptr), modeless_.end());
  modeless_.emplace_back(window);
  try {
    model.initialise();
  } catch (...) {
    // Thrown in the command that opens it, whose dispatcher reports it.
    delete window;
    throw;
  }
  if (!model.ended()) window->show();
}

void QtDialogs::message_box(const std::string& text, const std::string& caption, BoxIcon icon) {
  QMessageBox box(box_icon(icon), from_utf8(caption), from_utf8(text), QMessageBox::Ok,
                  asking_window());
  keep_caption_whole(box);
  box.exec();
}

std::vector<DialogWindow*> QtDialogs::modeless() const {
  std::vector<DialogWindow*> out;
  for (const auto& w : modeless_)
    if (w && w->isVisible()) out.push_back(w.data());
  return out;
}

void QtDialogs::close_all() {
  for (auto& w : modeless_) delete w.data();
  modeless_.clear();
}

}  // namespace wyndra::platform::qt
