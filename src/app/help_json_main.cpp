// swarm-help-json: the help pages as JSON ([{id, title, html, rule, picture}]), so that the
// web edition's Help shows the desktop's own texts. make web writes build-web/help.json with
// it. With --pictures DIR it also draws each rule page's picture, as the desktop's Help
// draws it, into DIR under the name the page's text refers to (rule-picture-N.png), which
// the page's "picture" names.
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <cstdio>
#include <cstring>

#include "app/help_texts.h"
#include "app/rule_pictures.h"

namespace {

// The width the desktop's Help shows the rule pictures at.
constexpr int kPictureWidth = 560;

// Written beside and renamed over, as every file the program writes.
bool WritePicture(const QString& path, const QImage& image) {
  QSaveFile file(path);
  return file.open(QIODevice::WriteOnly) && image.save(&file, "PNG") && file.commit();
}

}  // namespace

int main(int argc, char** argv) {
  const char* pictures = nullptr;
  if (argc == 3 && std::strcmp(argv[1], "--pictures") == 0) {
    pictures = argv[2];
  } else if (argc != 1) {
    std::fprintf(stderr, "usage: swarm-help-json [--pictures DIR]\n");
    return 2;
  }
  QJsonArray pages;
  for (const swarm::HelpPage& page : swarm::HelpPages()) {
    QString html = page.Html;
    QString picture;
    if (page.Rule >= 0 && pictures) {
      // The picture is a file made with the web edition, not drawn when the page is shown.
      html.replace(swarm::RulePictureCaption(page.Rule).toHtmlEscaped(),
                   swarm::RulePictureCaption(page.Rule, true).toHtmlEscaped());
      const QString path = QDir(QString::fromLocal8Bit(pictures)).filePath(swarm::RulePictureName(page.Rule));
      if (!WritePicture(path, swarm::RulePicture(page.Rule, kPictureWidth))) {
        std::fprintf(stderr, "swarm-help-json: %s could not be written\n", path.toLocal8Bit().constData());
        return 1;
      }
      picture = swarm::RulePictureName(page.Rule);
    }
    pages.append(QJsonObject{
        {"id", page.Id}, {"title", page.Title}, {"html", html}, {"rule", page.Rule}, {"picture", picture}});
  }
  const QByteArray text = QJsonDocument(pages).toJson(QJsonDocument::Compact);
  return std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout) == static_cast<size_t>(text.size()) &&
                 std::fflush(stdout) == 0
             ? 0
             : 1;
}
