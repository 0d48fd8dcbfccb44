/*
 * Turns the control and rule descriptions from the ui layer into QStrings for tooltips, and builds
 * the About box text with the run's seed.
 */
#include "app/help_texts.h"

#include <string>

#include "ui/control_meaning.h"
#include "ui/controls.h"

namespace swarm {

QString ToolTipFor(const Control& c) { return QString::fromStdString(ControlMeaning(c)); }

QString RuleToolTip(int rule) { return QString::fromStdString(RuleHint(rule)); }

// SWARM_VERSION must expand to a string literal, since QStringLiteral accepts only literals.
QString AboutText(uint32_t seed) {
  return QStringLiteral(
             "<h3>Swarm Simulator %1</h3><p>An agent-based swarm simulation.</p>"
             "<p>Seed of this run: %2</p>")
      .arg(QStringLiteral(SWARM_VERSION), QString::number(seed));
}

}  // namespace swarm
