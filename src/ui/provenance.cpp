/*
 * Turns a run's origin into key and value pairs, and those into comment lines that head a table of
 * results. ProvenanceFields lists the origin's own facts. It then starts a second, headless
 * controller on a fresh world with the same size and seed, drawing nowhere, and keeps only the
 * controls and settings whose values differ from it. JournalOrigin fills an origin from a form's
 * journal, ShellWords quotes the command's words, FileSha256 hashes a file that was read, and
 * CommentLines writes the pairs.
 */
#include "ui/provenance.h"

#include <memory>

#include "io/atomic_file.h"
#include "io/sha256.h"
#include "render/null_canvas.h"
#include "sim/limits.h"
#include "ui/headless_platform.h"
#include "ui/parameter_list.h"
#include "ui/settings_registry.h"

namespace swarm {

std::string ShellWords(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) {
    if (!out.empty()) out += ' ';
    // A word made only of these characters goes out bare. Any other word, the empty one included,
    // is single-quoted, so "a b" becomes 'a b' and an empty word becomes ''.
    const bool plain = !w.empty() && w.find_first_not_of(
                                         "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                         "0123456789_-+=./:,@%") == std::string::npos;
    if (plain) {
      out += w;
      continue;
    }
    out += '\'';
    // A single quote cannot stand inside single quotes, so it closes the quote, adds an escaped
    // quote and reopens: it's becomes 'it'\''s'.
    for (const char c : w) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    out += '\'';
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> ProvenanceFields(const RunOrigin& origin, const Controller& form,
                                                                  const World& world) {
  std::vector<std::pair<std::string, std::string>> fields;
  fields.emplace_back("program", origin.Program);
  if (!origin.Command.empty()) fields.emplace_back("command", ShellWords(origin.Command));
  fields.emplace_back("seed", std::to_string(origin.Seed) +
                                  (origin.SeedNote.empty() ? std::string() : ", then " + origin.SeedNote));
  fields.emplace_back("world", std::to_string(origin.Width) + "x" + std::to_string(origin.Height));
  if (!origin.Steps.empty()) fields.emplace_back("steps", origin.Steps);
  if (!origin.Every.empty()) fields.emplace_back("every", origin.Every);
  for (const FileRead& read : origin.Reads)
    fields.emplace_back("read " + read.Path,
                        read.Sha256.empty() ? std::string("unreadable") : "sha256 " + read.Sha256);
  const std::string when = origin.When.empty() ? std::string() : " " + origin.When;

  // The same start with nothing changed: what differs from it is what the run chose.
  auto reference = std::make_unique<World>();
  NullCanvas canvas;
  HeadlessPlatform platform;
  Controller start(*reference, canvas, platform);
  start.RunPassesReplayed = true;
  // The reference starts from the origin's own width, height and seed, so any difference left is
  // what the run chose and not what the start gave.
  start.Start(origin.Width, origin.Height, origin.Seed);
  for (const Control* c : form.Controls()) {
    const Control* was = start.Find(c->Name());
    // Controls the reference lacks, labels and memos are skipped, and so is an edit that only
    // shows a value.
    if (!was || c->Kind() == ControlKind::Label || c->Kind() == ControlKind::Memo) continue;
    if (c->Kind() == ControlKind::Edit && !static_cast<const EditBox*>(c)->Input) continue;
    const std::string now = ControlValueText(*c), before = ControlValueText(*was);
    if (now != before) fields.emplace_back("control " + c->Name(), now + " (default " + before + ")" + when);
  }
  for (const std::string& name : SettingNames()) {
    // The counters and the cursor follow the run; they are no choice.
    if (name == "IterationCount" || name == "EvolvedCount" || name == "ColorClock" ||
        name == "PrevPopulation")
      continue;
    const std::string now = SettingText(world, name), before = SettingText(*reference, name);
    if (now != before) fields.emplace_back("setting " + name, now + " (default " + before + ")" + when);
  }
  return fields;
}

std::string FileSha256(const std::string& path) {
  std::string bytes;
  // A read that reports any problem, with kMaxSessionBytes as its limit, gives an empty hash,
  // which ProvenanceFields writes as "unreadable".
  if (!ReadWholeFile(path, kMaxSessionBytes, &bytes).empty()) return {};
  return Sha256Hex(bytes);
}

RunOrigin JournalOrigin(const Controller& form, const std::string& program) {
  const Journal& journal = form.journal();
  RunOrigin origin;
  origin.Program = program;
  origin.Command = journal.Words();
  origin.Seed = journal.Seed();
  origin.Width = journal.Width();
  origin.Height = journal.Height();
  origin.Reads = journal.Reads();
  origin.When = "at export";
  // When the form's seed is no longer the journal's, the note names the last entry whose option,
  // after any leading "--pump K" pairs, is --load-session; with none it says "opened".
  if (form.Seed() != journal.Seed()) {
    std::string session;
    for (const auto& entry : journal.Entries()) {
      size_t p = 0;
      while (p + 1 < entry.size() && entry[p] == "--pump") p += 2;
      if (p + 1 < entry.size() && entry[p] == "--load-session") session = entry[p + 1];
    }
    origin.SeedNote =
        std::to_string(form.Seed()) + " from the session " + (session.empty() ? "opened" : session);
  }
  return origin;
}

std::string CommentLines(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [key, value] : fields) {
    std::string v = value;
    // Each pair must stay on one "#" line, so line breaks inside a value become spaces.
    for (char& c : v)
      if (c == '\n' || c == '\r') c = ' ';
    out += "# " + key + ": " + v + "\n";
  }
  return out;
}

}  // namespace swarm
