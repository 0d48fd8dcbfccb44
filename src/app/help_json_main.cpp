// swarm-help-json: the help pages as JSON ([{id, title, html, rule}]), so that the web
// edition's Help shows the desktop's own texts. make web writes build-web/help.json with it.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "app/help_texts.h"

int main() {
  QJsonArray pages;
  for (const swarm::HelpPage& page : swarm::HelpPages()) {
    pages.append(QJsonObject{{"id", page.Id}, {"title", page.Title}, {"html", page.Html}, {"rule", page.Rule}});
  }
  const QByteArray text = QJsonDocument(pages).toJson(QJsonDocument::Compact);
  return std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout) == static_cast<size_t>(text.size()) &&
                 std::fflush(stdout) == 0
             ? 0
             : 1;
}
