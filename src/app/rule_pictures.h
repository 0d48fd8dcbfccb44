// The pictures of the rules' help pages, drawn by the simulation itself the
// first time a page is shown, so they always show what this program does.
#pragma once

#include <QImage>
#include <QString>

namespace swarm {

struct Measures;

// A fresh world from a fixed seed, run under rule (0 to 22) with the panel's
// defaults and the rule's own set-up (the colour scheme, settings and steps that
// show what its page says to look for), as a picture width pixels wide; the
// measures of the world at the end of that run go to *measured when given.
QImage RulePicture(int rule, int width, Measures* measured = nullptr);
// How the picture was made: world, seed, steps and set-up; drawn when the page was
// first shown, or, for the web edition's help, when the web edition was built.
QString RulePictureCaption(int rule, bool drawnAtBuild = false);

}  // namespace swarm
