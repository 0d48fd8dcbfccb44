/*
 * Builds Qt widgets for a Controller's controls and binds each widget to its model in both
 * directions. BuildPanel walks form.Controls() in order and parents each widget to the one built
 * for its Parent name, so every parent must come first. It styles each widget with the colour
 * inherited up the parent chain, places it at the model's geometry and returns the widgets by
 * name. User input reaches the model through signals (SetPosition, SetText, SetItemIndex, Click,
 * or form.Do for the top frame). Each model's OnModelChanged pushes changes back, under a
 * QSignalBlocker for the slider, edit box and radio group, so the update does not echo into the
 * model. RadioItemRect lays radio items out column by column.
 */
#include "app/panel_builder.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <memory>

#include "app/panel_widgets.h"
#include "qtcanvas/image_canvas.h"
#include "ui/form.h"
#include "ui/form_description.h"

namespace swarm {

namespace {

// White captions need a drawn indicator: the style's own dot takes the text colour.
const QString kRadioStyle =
    "QRadioButton { color: white; spacing: 3px; }"
    "QRadioButton::indicator { width: 9px; height: 9px; border-radius: 5px; border: 1px solid #202020;"
    " background: white; }"
    "QRadioButton::indicator:checked { background: qradialgradient(cx:0.5, cy:0.5, radius:0.5,"
    " fx:0.5, fy:0.5, stop:0 black, stop:0.5 black, stop:0.6 white, stop:1 white); }";

// The colour as "#rrggbb" from ToQColor, for use in style sheets.
QString Hex(int32_t colour) { return ToQColor(colour).name(); }

// Labels show "&&" as a single ampersand; group boxes, buttons and radio items
// treat "&&" that way themselves.
QString LabelText(const std::string& caption) { return QString::fromStdString(caption).replace("&&", "&"); }

// The title gets the box's background too, so it sits on the same colour where it crosses the
// border; margin-top leaves room for it.
QString GroupStyle(int32_t colour) {
  return QString(
             "QGroupBox { background-color: %1; border: 1px solid #d0d0d0; margin-top: 6px; color: white; }"
             "QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 7px;"
             " padding: 0 2px; background-color: %1; color: white; }")
      .arg(Hex(colour));
}

// Walks up the Parent names until a control has Colour >= 0. A negative Colour means none of its
// own. When the chain ends, or Find gives null, kPanelColour is used.
int32_t InheritedColour(const Controller& form, const Control& c) {
  const Control* at = &c;
  while (at) {
    if (at->Colour >= 0) return at->Colour;
    at = at->Parent.empty() ? nullptr : form.Find(at->Parent);
  }
  return kPanelColour;
}

QWidget* BuildRadioGroup(RadioGroup& model, int32_t colour, QWidget* parent) {
  auto* box = new QGroupBox(QString::fromStdString(model.Caption), parent);
  box->setStyleSheet(GroupStyle(colour) + kRadioStyle);
  auto* group = new QButtonGroup(box);
  const int n = static_cast<int>(model.Items.size());
  // Items fill the box minus 4 px at each side and 13 px at the top for the caption, so a 120x60
  // box lays them in 112x45 starting at (4, 13).
  const QRect inner(4, 13, model.Width - 8, model.Height - 15);
  for (int i = 0; i < n; ++i) {
    auto* rb = new QRadioButton(QString::fromStdString(model.Items[i]), box);
    rb->setGeometry(RadioItemRect(inner, n, model.Columns, i));
    rb->setChecked(i == model.ItemIndex());
    // The button id is the item index, so idClicked hands SetItemIndex the index directly; a
    // negative ItemIndex leaves every item unchecked.
    group->addButton(rb, i);
  }
  group->setExclusive(true);
  // These lambdas keep a reference to the model, which must outlive the widgets.
  QObject::connect(group, &QButtonGroup::idClicked, [&model](int id) { model.SetItemIndex(id); });
  model.OnModelChanged = [&model, group, box] {
    QSignalBlocker block(group);
    const int i = model.ItemIndex();
    if (i < 0) {
      // No item selected: the group must allow an empty choice for a moment.
      group->setExclusive(false);
      for (QAbstractButton* b : group->buttons()) b->setChecked(false);
      group->setExclusive(true);
    } else if (QAbstractButton* b = group->button(i)) {
      b->setChecked(true);
    }
    // Visibility follows the model on every update, not only the selection.
    box->setVisible(model.Visible());
  };
  return box;
}

}  // namespace

// Fills each column top to bottom before the next: rows = ceil(items / columns), and item index
// goes to column index / rows, row index % rows. With 5 items in 2 columns of a 100x60 box there
// are 3 rows of 50x20, and item 3 is column 1, row 0 at (left + 50, top). Columns below 1 count as
// 1, and zero items keep the full height.
QRect RadioItemRect(const QRect& box, int items, int columns, int index) {
  if (columns < 1) columns = 1;
  const int rows = (items + columns - 1) / columns;
  const int col = index / rows;
  const int row = index % rows;
  const int w = box.width() / columns;
  const int h = rows > 0 ? box.height() / rows : box.height();
  return QRect(box.left() + col * w, box.top() + row * h, w, h);
}

std::map<std::string, QWidget*> BuildPanel(Controller& form, QWidget* window) {
  std::map<std::string, QWidget*> widgets;
  for (Control* c : form.Controls()) {
    // Timers get no widget.
    if (c->Kind() == ControlKind::Timer) continue;
    // at() throws when the parent has no widget yet, so a control must follow its parent in
    // Controls(). Its parent also cannot be a timer or a kind skipped below.
    QWidget* parent = c->Parent.empty() ? window : widgets.at(c->Parent);
    const int32_t colour = InheritedColour(form, *c);
    QWidget* widget = nullptr;
    switch (c->Kind()) {
      case ControlKind::GroupBox: {
        // Only the top-level box becomes a PanelFrame, which turns presses, drags and releases
        // into PanelDown, PanelMove and PanelUp; nested boxes are plain group boxes.
        if (c->Parent.empty()) {
          auto* frame = new PanelFrame(*c, parent);
          frame->OnBackgroundPress = [&form](int32_t x, int32_t y) { form.Do("PanelDown", {.X = x, .Y = y}); };
          frame->OnDragMove = [&form](int32_t x, int32_t y) { form.Do("PanelMove", {.X = x, .Y = y}); };
          frame->OnRelease = [&form] { form.Do("PanelUp"); };
          widget = frame;
        } else {
          auto* box = new QGroupBox(QString::fromStdString(c->Caption), parent);
          box->setStyleSheet(GroupStyle(colour));
          widget = box;
        }
        break;
      }
      case ControlKind::RadioGroup:
        widget = BuildRadioGroup(*static_cast<RadioGroup*>(c), colour, parent);
        break;
      case ControlKind::TrackBar: {
        auto& model = *static_cast<TrackBar*>(c);
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setRange(model.Min, model.Max);
        slider->setValue(model.Position());
        slider->setTickPosition(QSlider::TicksBelow);
        slider->setTickInterval(model.Frequency);
        // The page step is at least 1 even when Frequency is 0.
        slider->setPageStep(std::max(1, model.Frequency));
        QObject::connect(slider, &QSlider::valueChanged, [&model](int v) { model.SetPosition(v); });
        // The blocker keeps a range or value set from the model from firing valueChanged back into
        // SetPosition.
        model.OnModelChanged = [&model, slider] {
          QSignalBlocker block(slider);
          slider->setRange(model.Min, model.Max);
          slider->setValue(model.Position());
          slider->setVisible(model.Visible());
        };
        widget = slider;
        break;
      }
      case ControlKind::Edit: {
        auto& model = *static_cast<EditBox*>(c);
        auto* edit = new QLineEdit(QString::fromStdString(model.Text()), parent);
        // An edit box uses its own colour or white, never the inherited panel colour.
        edit->setStyleSheet(
            QString(
                "QLineEdit { background-color: %1; color: black; border: 1px solid #808080; padding: 0; }")
                .arg(Hex(c->Colour >= 0 ? c->Colour : 0xFFFFFF)));
        // The focus box holds no value: a light box with a dashed edge, plainly there to be clicked.
        if (c->Name() == "EditFocus")
          edit->setStyleSheet(
              "QLineEdit { background-color: #f4f4f4; color: #202020; border: 1px dashed #202020; "
              "padding: 0; }");
        // The pattern also accepts an empty text.
        if (model.DigitsOnly) {
          edit->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit));
        }
        // Read-outs show the beginning of a text too long for them, as the probe's reals often are.
        if (!model.Input) {
          edit->setReadOnly(true);
          edit->setCursorPosition(0);
        }
        // textEdited fires only on user edits, not on setText, so text from the model is never
        // sent back to it.
        QObject::connect(edit, &QLineEdit::textEdited,
                         [&model](const QString& t) { model.SetText(t.toStdString()); });
        // Some read-outs act on a click (the reset sweeps).
        edit->installEventFilter(new PressFilter(
            [&model] {
              if (model.OnClick) model.OnClick();
            },
            edit));
        model.OnModelChanged = [&model, edit] {
          QSignalBlocker block(edit);
          const QString t = QString::fromStdString(model.Text());
          // The text is replaced only when it differs, which leaves an input box's cursor alone
          // while the user types.
          if (edit->text() != t) {
            edit->setText(t);
            if (!model.Input) {
              edit->setCursorPosition(0);
              // A value wider than its box is shown whole in the tooltip, above what the box is for.
              const QString purpose = edit->property("purpose").toString();
              // The tooltip is the text plus the purpose when the text is wider than the box less
              // 4 px, otherwise the purpose alone.
              const bool cut = edit->fontMetrics().horizontalAdvance(t) > edit->width() - 4;
              edit->setToolTip(cut ? t + (purpose.isEmpty() ? QString() : "\n" + purpose) : purpose);
            }
          }
          edit->setVisible(model.Visible());
        };
        widget = edit;
        break;
      }
      case ControlKind::Button: {
        auto& model = *static_cast<Button*>(c);
        auto* button = new QPushButton(QString::fromStdString(c->Caption), parent);
        QObject::connect(button, &QPushButton::clicked, [&model] { model.Click(); });
        widget = button;
        break;
      }
      case ControlKind::Panel: {
        // A Panel control is treated as a Button: a centred label on its own colour that clicks
        // like one.
        auto& model = *static_cast<Button*>(c);
        auto* label = new ClickLabel(LabelText(c->Caption), parent);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(
            QString("QLabel { background-color: %1; color: white; border: 1px solid #400000; }")
                .arg(Hex(c->Colour)));
        label->OnClick = [&model] { model.Click(); };
        widget = label;
        break;
      }
      case ControlKind::Label: {
        auto* label = new QLabel(LabelText(c->Caption), parent);
        label->setStyleSheet("QLabel { color: white; background: transparent; }");
        // Only labels taller than 20 px wrap; shorter ones are widened to their text further down.
        label->setWordWrap(c->Height > 20);
        widget = label;
        break;
      }
      case ControlKind::Memo: {
        auto& model = *static_cast<Memo*>(c);
        auto* memo = new QPlainTextEdit(parent);
        memo->setReadOnly(true);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QFont mono("Courier New");
        mono.setStyleHint(QFont::Monospace);
        mono.setPixelSize(11);
        memo->setFont(mono);
        memo->setStyleSheet("QPlainTextEdit { background-color: white; color: black; }");
        // The widget drops its oldest lines past Memo::kMaxLines.
        memo->setMaximumBlockCount(static_cast<int>(Memo::kMaxLines));
        for (const std::string& line : model.Lines()) memo->appendPlainText(QString::fromStdString(line));
        // Only new lines are appended: rebuilding the text on every note would slow down as it grows.
        struct Seen {
          uint64_t Added, Clears;
        };
        // Seen records the model's counts at the last update; the shared pointer keeps one record
        // for the stored lambda.
        auto seen = std::make_shared<Seen>(Seen{model.Added(), model.Clears()});
        model.OnModelChanged = [&model, memo, seen] {
          if (seen->Clears != model.Clears()) {
            memo->clear();
            for (const std::string& line : model.Lines()) memo->appendPlainText(QString::fromStdString(line));
          } else {
            // fresh is the number of lines added since the last update, capped at the lines the
            // model holds. If Added went from 100 to 103, the last 3 lines are appended; if 80
            // were added but 50 are held, all 50 are.
            const uint64_t fresh = std::min<uint64_t>(model.Added() - seen->Added, model.Lines().size());
            for (size_t i = model.Lines().size() - fresh; i < model.Lines().size(); ++i) {
              memo->appendPlainText(QString::fromStdString(model.Lines()[i]));
            }
          }
          *seen = {model.Added(), model.Clears()};
          // Scrolls to the newest line after every update.
          memo->verticalScrollBar()->setValue(memo->verticalScrollBar()->maximum());
        };
        widget = memo;
        break;
      }
      case ControlKind::Shape: {
        auto* swatch = new QWidget(parent);
        swatch->setAutoFillBackground(true);
        swatch->setStyleSheet(QString("background-color: %1; border: 1px solid black;").arg(Hex(c->Colour)));
        // A swatch follows its model's colour (the colour chosen with "Select ").
        c->OnModelChanged = [c, swatch] {
          swatch->setStyleSheet(
              QString("background-color: %1; border: 1px solid black;").arg(Hex(c->Colour)));
          swatch->move(c->Left, c->Top);
          swatch->setVisible(c->Visible());
        };
        widget = swatch;
        break;
      }
      default:
        // Other kinds get no widget and no mirror.
        continue;
    }
    if (c->Bold) {
      QFont f = widget->font();
      f.setBold(true);
      widget->setFont(f);
    }
    widget->setObjectName(QString::fromStdString(c->Name()));
    widget->setGeometry(c->Left, c->Top, c->Width, c->Height);
    if (c->Kind() == ControlKind::Label && c->Height <= 20) {
      // Labels size themselves to their text, growing right and down from their
      // designed corner, so no caption is cut short by a narrower design box.
      const QSize hint = widget->sizeHint();
      widget->resize(std::max(c->Width, hint.width()), std::max(c->Height, hint.height()));
    }
    widget->setVisible(c->Visible());
    // Position and visibility follow the model for every kind; kinds with
    // values of their own have set a fuller mirror above.
    if (!c->OnModelChanged) {
      c->OnModelChanged = [c, widget] {
        widget->move(c->Left, c->Top);
        // Labels are renamed by the program (Label5 reads "Gravitation" under the orbit rules).
        if (auto* label = qobject_cast<QLabel*>(widget)) label->setText(LabelText(c->Caption));
        widget->setVisible(c->Visible());
      };
    }
    // A repeated name replaces the earlier entry, and later children attach to the newer widget.
    widgets[c->Name()] = widget;
  }
  return widgets;
}

}  // namespace swarm
