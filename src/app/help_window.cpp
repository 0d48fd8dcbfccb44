/*
 * Shows the help pages in a dialog: the HelpPages() titles in a list beside a text browser. Every
 * way of choosing a page (a click in the list, ShowPage, or a page:ID link) sets the list's
 * current row, and currentRowChanged calls ShowRow. ShowRow draws a rule's picture into pictures_
 * the first time that page is shown, then loads the page's HTML. The browser serves pictures from
 * that map by their img src name.
 */
#include "app/help_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

#include "app/close_keys.h"
#include "app/help_texts.h"
#include "app/rule_pictures.h"

namespace swarm {

namespace {

// Width passed to RulePicture for every rule's picture.
constexpr int kPictureWidth = 560;

// A page browser whose pictures come from the window's own store.
class HelpBrowser : public QTextBrowser {
 public:
  explicit HelpBrowser(const std::map<QString, QImage>& pictures) : pictures_(pictures) {}

 protected:
  // An image whose name is in the store comes from the drawn picture; every other resource, and
  // any image not yet drawn, goes to the default loader.
  QVariant loadResource(int type, const QUrl& name) override {
    if (type == QTextDocument::ImageResource)
      if (auto it = pictures_.find(name.toString()); it != pictures_.end()) return it->second;
    return QTextBrowser::loadResource(type, name);
  }

 private:
  // Held by reference, so pictures that ShowRow adds later are found without telling the browser.
  const std::map<QString, QImage>& pictures_;
};

}  // namespace

// A dialog of the main window: the window manager keeps it above that full-screen window.
HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Dialog) {
  setWindowTitle("Swarm Simulator Help");
  setObjectName("HelpWindow");
  contents_ = new QListWidget;
  contents_->setObjectName("HelpContents");
  contents_->setToolTip("The help's pages: click one to read it");
  for (const HelpPage& p : HelpPages()) contents_->addItem(p.Title);
  contents_->setMaximumWidth(260);
  page_ = new HelpBrowser(pictures_);
  page_->setObjectName("HelpPage");
  // The browser follows no links itself: the handler below turns "page:ID" into ShowPage and
  // ignores every other link.
  page_->setOpenLinks(false);
  connect(page_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
    const QString target = url.toString();
    if (target.startsWith("page:")) ShowPage(target.mid(5));
  });
  connect(contents_, &QListWidget::currentRowChanged, this, &HelpWindow::ShowRow);

  auto* pages = new QHBoxLayout;
  pages->addWidget(contents_);
  pages->addWidget(page_, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(AddCloseButtonAndEsc(this));
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(pages, 1);
  layout->addLayout(buttons);
  resize(900, 680);
  // Made after the connect, so the row change reaches ShowRow and the first page is shown at once.
  contents_->setCurrentRow(0);
}

void HelpWindow::ShowRow(int row) {
  const std::vector<HelpPage>& all = HelpPages();
  if (row < 0 || row >= static_cast<int>(all.size())) return;
  const HelpPage& p = all[static_cast<size_t>(row)];
  // The picture is drawn only when missing, so later visits reuse it. It is stored before setHtml
  // so that the browser's lookup of the img src finds it.
  if (p.Rule >= 0 && !pictures_.count(RulePictureName(p.Rule))) {
    // Running the rule takes a moment, once per rule.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    pictures_[RulePictureName(p.Rule)] = RulePicture(p.Rule, kPictureWidth);
    QApplication::restoreOverrideCursor();
  }
  page_->setHtml(p.Html);
}

// Takes the first page with that id and sets the list row, so the page is shown through ShowRow.
// When no page matches, the current page stays.
bool HelpWindow::ShowPage(const QString& id) {
  const std::vector<HelpPage>& all = HelpPages();
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i].Id != id) continue;
    contents_->setCurrentRow(static_cast<int>(i));
    return true;
  }
  return false;
}

QString HelpWindow::CurrentPage() const {
  const int row = contents_->currentRow();
  const std::vector<HelpPage>& all = HelpPages();
  // An empty string when no row is current.
  return row >= 0 && row < static_cast<int>(all.size()) ? all[static_cast<size_t>(row)].Id : QString();
}

}  // namespace swarm
