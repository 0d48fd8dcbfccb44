// The panel as a new user sees it: no control drawn over another, none cut off
// by its group box, and every caption whole in the room it has.
#include <QAbstractScrollArea>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QtTest>

#include "app/main_window.h"
#include "app/panel_widgets.h"
#include "app/qt_platform.h"
#include "fake_midi_platform.h"
#include "private_settings.h"

namespace swarm {

namespace {

QString NameOf(const QWidget* w) {
  if (!w->objectName().isEmpty()) return w->objectName();
  // Radio items have no control of their own: name them by their group and text.
  if (const auto* rb = qobject_cast<const QRadioButton*>(w))
    return NameOf(w->parentWidget()) + "/" + rb->text();
  return w->metaObject()->className();
}

// Where a group box draws its title, in the box's coordinates; empty for none.
QRect TitleRect(const QGroupBox* box) {
  if (box->title().isEmpty()) return {};
  QStyleOptionGroupBox option;
  option.initFrom(box);
  option.text = box->title();
  option.subControls = QStyle::SC_GroupBoxLabel;
  return box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
}

// Room a widget's text needs beyond what it has, as "what: needs W x H, has W x H"; empty when it fits.
QString TextRoomProblem(const QWidget* w) {
  const QFontMetrics fm = w->fontMetrics();
  const QSize has = w->size();
  QSize needs;
  if (const auto* label = qobject_cast<const QLabel*>(w)) {
    if (label->text().isEmpty()) return {};
    needs = label->wordWrap() ? QSize(0, label->heightForWidth(has.width())) : label->sizeHint();
  } else if (const auto* rb = qobject_cast<const QRadioButton*>(w)) {
    needs = rb->sizeHint();
  } else if (const auto* button = qobject_cast<const QPushButton*>(w)) {
    // A button's frame and bevel take about 3 pixels each side.
    const QSize text = fm.size(0, button->text());
    needs = QSize(text.width() + 6, text.height());
  } else if (const auto* edit = qobject_cast<const QLineEdit*>(w)) {
    // A line edit keeps 2 pixels each side inside its 1-pixel border. Values
    // shown later may be longer (they get a tooltip); the text it starts with must fit.
    needs = QSize(fm.horizontalAdvance(edit->text()) + 6, fm.height());
  } else if (const auto* box = qobject_cast<const QGroupBox*>(w)) {
    const QRect title = TitleRect(box);
    needs = QSize(title.right() + 1, 0);
  } else {
    return {};
  }
  if (needs.width() <= has.width() && needs.height() <= has.height()) return {};
  return QString("%1: needs %2 x %3, has %4 x %5")
      .arg(NameOf(w))
      .arg(needs.width())
      .arg(needs.height())
      .arg(has.width())
      .arg(has.height());
}

// Children drawn by the panel's own widgets (a memo's scroll bars, a line edit's
// inner parts) are theirs to lay out; the pieces of the panel are the children of
// the frame and of its group boxes.
bool HoldsPanelPieces(const QWidget* w) {
  return qobject_cast<const QGroupBox*>(w) || qobject_cast<const PanelFrame*>(w);
}

QWidgetList Pieces(const QWidget* parent) {
  QWidgetList pieces;
  for (QObject* o : parent->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow() && !w->isHidden()) pieces << w;
  }
  return pieces;
}

// Every overlap, piece cut off and caption short of room under parent, one line each.
void CollectLayoutProblems(const QWidget* parent, QStringList& problems) {
  const QWidgetList pieces = Pieces(parent);
  const QRect inside = parent->rect();
  const auto* box = qobject_cast<const QGroupBox*>(parent);
  const QRect title = box ? TitleRect(box) : QRect();
  for (int i = 0; i < pieces.size(); ++i) {
    const QWidget* a = pieces[i];
    if (const QString p = TextRoomProblem(a); !p.isEmpty()) problems << p;
    if (!inside.contains(a->geometry())) problems << NameOf(a) + ": cut off by " + NameOf(parent);
    if (title.intersects(a->geometry())) problems << NameOf(a) + ": over the title of " + NameOf(parent);
    for (int j = i + 1; j < pieces.size(); ++j) {
      const QWidget* b = pieces[j];
      if (a->geometry().intersects(b->geometry())) problems << NameOf(a) + " overlaps " + NameOf(b);
    }
    if (HoldsPanelPieces(a)) CollectLayoutProblems(a, problems);
  }
}

}  // namespace

class PanelLayoutTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir config_;
  FakeMidiPlatform platform_;

 private slots:
  void initTestCase() {
    QVERIFY(config_.isValid());
    UsePrivateSettings(config_.path());
  }

  void cleanup() { platform_.Attach(nullptr); }

  // The checks themselves must see the faults they are for.
  void checksSeeOverlapsCutsAndShortRoom() {
    QGroupBox box("Box");
    box.resize(200, 100);
    auto* a = new QLabel("Population", &box);
    a->setGeometry(10, 30, 80, 20);
    auto* b = new QLineEdit("Focus", &box);
    b->setGeometry(85, 30, 15, 21);
    auto* c = new QPushButton("Run", &box);
    c->setGeometry(190, 30, 50, 25);
    auto* d = new QLabel("Over the title", &box);
    d->setGeometry(10, 0, 100, 20);
    QStringList problems;
    CollectLayoutProblems(&box, problems);
    const QString all = problems.join('\n');
    QVERIFY2(all.contains("QLabel overlaps QLineEdit"), qPrintable(all));
    QVERIFY2(all.contains("QLineEdit: needs"), qPrintable(all));
    QVERIFY2(all.contains("QPushButton: cut off by QGroupBox"), qPrintable(all));
    QVERIFY2(all.contains("QLabel: over the title of QGroupBox"), qPrintable(all));
    // Apart and with room, nothing is reported.
    for (QWidget* w : {static_cast<QWidget*>(b), static_cast<QWidget*>(c), static_cast<QWidget*>(d)})
      delete w;
    problems.clear();
    CollectLayoutProblems(&box, problems);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
  }

  void panelHasNoOverlapsAndNoCutText_data() {
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<bool>("silentMusic");
    QTest::newRow("1920 x 1080") << QSize(1920, 1080) << false;
    QTest::newRow("1366 x 768, scrolled") << QSize(1366, 768) << false;
    // The note that music makes no sound shows only then, and must find room too.
    QTest::newRow("music on, no sound") << QSize(1920, 1080) << true;
  }

  void panelHasNoOverlapsAndNoCutText() {
    QFETCH(QSize, screen);
    QFETCH(bool, silentMusic);
    platform_.openProblem = silentMusic ? "No sound: no audio output." : "";
    MainWindow window(platform_, screen, 1);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (silentMusic) {
      window.Form().Radio("RadioGroupSound").SetItemIndex(1);
      QTRY_VERIFY(window.findChild<QLabel*>("LabelNoSound")->isVisible());
    }
    QStringList problems;
    CollectLayoutProblems(window.WidgetFor("GroupBoxControls"), problems);
    QVERIFY2(problems.isEmpty(), qPrintable("\n" + problems.join('\n')));
  }
};

}  // namespace swarm

QTEST_MAIN(swarm::PanelLayoutTest)
#include "panel_layout_test.moc"
