// The text forms hyperlink application works with: the host's command form of a
// target, the forms targets and visible texts are compared in, log excerpts, and
// the HWPML2X capture of the current selection.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "hwp/hwp_object.h"
#include "markup/hwpml_model.h"

inline constexpr size_t kLinkTextExcerpt = 128;
inline constexpr size_t kLinkCommandExcerpt = 96;

// "http://a.b" → "http\://a.b;1;0;0;"; a text already in command form keeps it (with
// a final ";"); an empty target gives an empty command.
std::u16string HostLinkCommand(std::u16string_view target);
// Trimmed, "\:" read as ":", an http(s) target cut at its first ";".
std::u16string LinkTargetCompareForm(std::u16string_view target);
// Equal ignoring case.
bool SameLinkTarget(std::u16string_view a, std::u16string_view b);
// Either empty, equal, or one holding the other: the loose match of host items.
bool LooseTargetMatch(std::u16string_view command, std::u16string_view target);
bool LooseTextMatch(std::u16string_view itemText, std::u16string_view visible);
// The first `limit` characters and "... [truncated %d chars]" when longer.
std::u16string CutExcerpt(std::u16string_view text, size_t limit);

// The selection exported as HWPML2X and parsed with the running mode's engine.
struct SelectionCapture {
  bool exportOk = false;
  bool parseOk = false;
  std::u16string raw;
  std::u16string warning;
  HwpmlParseResult parse;
};
SelectionCapture CaptureSelection(CHwpObject& hwp, std::u16string_view expected);
// "[s,e) url=... vis=..." for each link run, separated by "; ".
std::u16string LinkRunPreview(const HwpmlParseResult& parse);
// The visible text of one link run.
std::u16string LinkRunText(const HwpmlParseResult& parse, const HwpmlHyperlinkRun& run);

// The items of a Hyperlink parameter set as the host reports them ("NoLInk" is read
// where the host does not know "NoLink").
struct LinkItems {
  bool textOk = false, commandOk = false, noLinkOk = false;
  std::u16string text, command;
  long noLink = 0;
};
LinkItems ReadLinkItems(DispatchObject* link);
