#include "pipeline/rich/input_redaction.h"

#include <map>
#include <optional>
#include <set>
#include <utility>
#include <string_view>
#include <vector>

#include "common/text.h"
#include "pipeline/line/line_redaction.h"
#include "settings/email_matcher.h"
#include "settings/redaction.h"

namespace {

constexpr char16_t kBlockLine[] = u"Line-%d: %s\r\n";
constexpr char16_t kEmailPlaceholderStart[] = u"{{REDACTED_EMAIL_";

// A line break inside a unit's text would cut its numbered line in two, leaving the
// rest unredacted and lost. Breaks therefore travel through the block as two
// noncharacters that occur in no input, and come back afterwards.
class BreakStandIns {
 public:
  // Picks two noncharacters absent from every text; none when all are taken.
  static std::optional<BreakStandIns> Pick(const std::vector<std::u16string_view>& texts) {
    std::vector<char16_t> free;
    // Scans the 32 noncharacters U+FDD0..U+FDEF in order and stops once two unused ones are found;
    // e.g. if some input holds U+FDD0, the pair is U+FDD1 and U+FDD2.
    for (char16_t c = 0xFDD0; c <= 0xFDEF && free.size() < 2; ++c) {
      bool used = false;
      // A character counts as used when any single text contains it, so one occurrence anywhere
      // rules it out.
      for (std::u16string_view t : texts) used = used || t.find(c) != std::u16string_view::npos;
      if (!used) free.push_back(c);
    }
    if (free.size() < 2) return std::nullopt;
    return BreakStandIns(free[0], free[1]);
  }

  // Breaks go through as they are (an input holds every noncharacter).
  static BreakStandIns None() { return BreakStandIns(u'\r', u'\n'); }

  std::u16string Hide(std::u16string_view text) const { return Swap(text, u'\r', cr_, u'\n', lf_); }
  std::u16string Show(std::u16string_view text) const { return Swap(text, cr_, u'\r', lf_, u'\n'); }

 private:
  BreakStandIns(char16_t cr, char16_t lf) : cr_(cr), lf_(lf) {}
  static std::u16string Swap(std::u16string_view text, char16_t a, char16_t toA, char16_t b, char16_t toB) {
    std::u16string out(text);
    for (char16_t& c : out) c = c == a ? toA : c == b ? toB : c;
    return out;
  }
  char16_t cr_;
  char16_t lf_;
};

// Every text the redaction reads, for choosing the stand-ins.
std::vector<std::u16string_view> AllInputs(const RichRun& run) {
  std::vector<std::u16string_view> texts;
  for (const RichUnit& u : run.units) texts.push_back(u.pass1InputText);
  texts.push_back(run.boundaryTrim.prefix);
  texts.push_back(run.boundaryTrim.suffix);
  // Rule texts are checked too, or Show would turn a character inside a rule's own text into a
  // break.
  for (const RedactionRule& r : run.rules.rules) {
    texts.push_back(r.matchText);
    texts.push_back(r.translatedTerm);
  }
  return texts;
}

RedactionRules HideBreaks(const RedactionRules& rules, const BreakStandIns& standIns) {
  RedactionRules hidden = rules;
  for (RedactionRule& r : hidden.rules) {
    r.matchText = standIns.Hide(r.matchText);
    r.translatedTerm = standIns.Hide(r.translatedTerm);
  }
  return hidden;
}

void ShowBreaks(RedactionPlaceholders& pairs, const BreakStandIns& standIns) {
  // Only the original text of each pair is shown again; placeholders are left exactly as the
  // engine produced them.
  for (auto& [placeholder, text] : pairs) text = standIns.Show(text);
}

bool InSelection(const RichRun& run) { return run.selectionMode; }

// The block of "Line-N: text" lines: the units, then the boundary texts.
std::u16string BuildRedactionBlock(const RichRun& run, const BreakStandIns& standIns) {
  std::u16string block;
  for (const RichUnit& u : run.units)
    block += Format16(kBlockLine, static_cast<int>(u.unit.line), standIns.Hide(u.pass1InputText).c_str());
  // Boundary lines are added only in selection mode and only when non-empty, the same conditions
  // RedactPassInputs checks before reading them back.
  if (InSelection(run) && !run.boundaryTrim.prefix.empty())
    block += Format16(kBlockLine, static_cast<int>(kBoundaryPrefixLine), standIns.Hide(run.boundaryTrim.prefix).c_str());
  if (InSelection(run) && !run.boundaryTrim.suffix.empty())
    block += Format16(kBlockLine, static_cast<int>(kBoundarySuffixLine), standIns.Hide(run.boundaryTrim.suffix).c_str());
  return block;
}

// The redacted text of line `line`, or nullopt when the block lost it.
std::optional<std::u16string> RedactedLine(const std::map<int, std::u16string>& lines, int32_t line,
                                           const BreakStandIns& standIns) {
  const auto it = lines.find(static_cast<int>(line));
  // A line missing from the engine's result leaves that input as it was rather than emptying it.
  if (it == lines.end()) return std::nullopt;
  return standIns.Show(it->second);
}

uint32_t RedactUnitInputs(RichRun& run, const std::map<int, std::u16string>& lines, const BreakStandIns& standIns) {
  uint32_t count = 0;
  for (RichUnit& u : run.units) {
    const std::optional<std::u16string> redacted = RedactedLine(lines, u.unit.line, standIns);
    // Units whose text comes back unchanged are neither rewritten nor traced nor counted.
    if (!redacted || *redacted == u.pass1InputText) continue;
    u.pass1InputText = *redacted;
    run.trace.UnitNumber(u.unit.line, u"Pass1InputRedacted", 1);
    ++count;
  }
  return count;
}

// One address in several letter cases shares a placeholder, but the engine lists
// only the spelling it met first; the HTML is redacted with every spelling it holds.
RedactionPlaceholders WithEveryAddressSpelling(const RichRun& run, RedactionPlaceholders replaced) {
  std::map<std::u16string, std::u16string> addresses;  // lower-cased address → placeholder
  // Pairs already listed are remembered so a spelling met again in another unit, or one the engine
  // itself listed, is added only once.
  std::set<std::pair<std::u16string, std::u16string>> listed(replaced.begin(), replaced.end());
  for (const auto& [placeholder, text] : replaced)
    if (placeholder.starts_with(kEmailPlaceholderStart)) addresses[AsciiLowerText(text)] = placeholder;
  // Without email placeholders the engine's list is returned as it is and no HTML is scanned.
  if (addresses.empty()) return replaced;
  for (const RichUnit& u : run.units) {
    const std::u16string_view html = u.sourceReferenceHtml;
    for (const EmailMatch& m : FindAllEmails(html)) {
      const std::u16string spelling(html.substr(m.start, m.length));
      const auto it = addresses.find(AsciiLowerText(spelling));
      if (it == addresses.end() || !listed.insert({it->second, spelling}).second) continue;
      replaced.emplace_back(it->second, spelling);
    }
  }
  return replaced;
}

uint32_t RedactSourceHtml(RichRun& run, const RedactionPlaceholders& replacedTexts) {
  uint32_t count = 0;
  for (RichUnit& u : run.units) {
    // Units without source HTML are skipped.
    if (u.sourceReferenceHtml.empty()) continue;
    std::u16string redacted = RedactHtml(u.sourceReferenceHtml, replacedTexts);
    // Only units whose HTML actually changed are stored, traced and counted.
    if (redacted == u.sourceReferenceHtml) continue;
    u.sourceReferenceHtml = std::move(redacted);
    run.trace.UnitNumber(u.unit.line, u"Pass2SourceReferenceHtmlRedacted", 1);
    ++count;
  }
  return count;
}

void RecordRedaction(RichRun& run, const PassInputRedaction& done) {
  run.trace.RunNumber(u"Pass1RedactionActive", run.redactionActive ? 1 : 0);
  run.trace.RunNumber(u"Pass1RedactionPlaceholderCount", static_cast<int64_t>(run.placeholders.size()));
  run.trace.RunNumber(u"Pass2SourceHtmlRedactedUnitCount", done.redactedHtmlCount);
  run.trace.RunString(u"Pass1RedactedBoundaryFirstPrefix", done.stitchTrim.prefix);
  run.trace.RunString(u"Pass1RedactedBoundaryLastSuffix", done.stitchTrim.suffix);
}

}  // namespace

PassInputRedaction RedactPassInputs(RichRun& run) {
  PassInputRedaction done;
  // The stitch trim starts as the run's own, so callers get it back unchanged when nothing is
  // redacted.
  done.stitchTrim = run.boundaryTrim;
  // With no rules in effect or no units, nothing is sent, `ran` stays false and no trace is
  // written.
  if (!RedactionInEffect(run.rules) || run.units.empty()) return done;
  done.ran = true;
  // When every candidate noncharacter is taken, breaks go through unhidden, and a break inside a
  // text splits its line in the block.
  const BreakStandIns swap = BreakStandIns::Pick(AllInputs(run)).value_or(BreakStandIns::None());
  std::map<int, std::u16string> lines;
  // The engine fills `lines` with each line's redacted text, keyed by the number the line was sent
  // under.
  RedactionResult result = RedactLines(BuildRedactionBlock(run, swap), u"", HideBreaks(run.rules, swap), &lines);
  ShowBreaks(result.placeholders, swap);
  ShowBreaks(result.replacedTexts, swap);
  // run.placeholders and run.redactionActive change only when the engine replaced something;
  // otherwise only the trace is written.
  if (result.anyRedacted) {
    run.redactionActive = true;
    run.placeholders = result.placeholders;
    done.redactedInputCount = RedactUnitInputs(run, lines, swap);
    if (InSelection(run) && !run.boundaryTrim.prefix.empty())
      done.stitchTrim.prefix = RedactedLine(lines, kBoundaryPrefixLine, swap).value_or(run.boundaryTrim.prefix);
    if (InSelection(run) && !run.boundaryTrim.suffix.empty())
      done.stitchTrim.suffix = RedactedLine(lines, kBoundarySuffixLine, swap).value_or(run.boundaryTrim.suffix);
    // The HTML is redacted last, with the pairs whose breaks were restored above, because the HTML
    // itself was never hidden.
    done.redactedHtmlCount = RedactSourceHtml(run, WithEveryAddressSpelling(run, result.replacedTexts));
  }
  RecordRedaction(run, done);
  return done;
}
