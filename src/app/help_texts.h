// Words the program says about itself: control tooltips, the help pages, the About box.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

namespace swarm {

class Control;

// What a control does, and its gesture or key where it has one.
QString ToolTipFor(const Control& control);
// What rule i (0 to 22) does, in a sentence, for the rule's own item of the panel.
QString RuleToolTip(int rule);

// One page of the help window.
struct HelpPage {
  QString Id;     // "start", "rule-7", ...: links between pages name it as "page:ID"
  QString Title;  // its entry in the contents list
  QString Html;   // the page itself (rich text)
  int Rule = -1;  // the rule the page describes, whose picture it shows; -1 for none
};
// Every page, in the order of the contents list.
const std::vector<HelpPage>& HelpPages();
// The picture a rule page shows: the document resource its text refers to.
QString RulePictureName(int rule);

QString AboutText(uint32_t seed);

}  // namespace swarm
