// The help window: a contents list beside the page it selects, a Close button
// and Esc. A rule's page shows a picture of that rule drawn by the program
// the first time the page is shown.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <map>

class QListWidget;
class QTextBrowser;

namespace swarm {

class HelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit HelpWindow(QWidget* parent);

  // Shows the page of that id ("start", "rule-7", ...); false when there is none.
  bool ShowPage(const QString& id);
  QString CurrentPage() const;
  QListWidget* Contents() const { return contents_; }
  QTextBrowser* Page() const { return page_; }

 private:
  void ShowRow(int row);

  QListWidget* contents_ = nullptr;
  QTextBrowser* page_ = nullptr;
  std::map<QString, QImage> pictures_;  // the rules' pictures drawn so far, by name
};

}  // namespace swarm
