// Fault injection: host behaviours that real word-processor versions show and
// that the module must tolerate. All off by default; random ones draw from `seed`.
#pragma once

#include <cstdint>

namespace dochost {

struct Quirks {
  uint32_t seed = 1;
  bool globalExecuteReportsFailure = false;  // HAction.Execute applies but answers false
  bool globalExecuteFakesSuccess = false;    // HAction.Execute answers true but does nothing
  bool noLinkMisspelled = false;             // hyperlink sets know "NoLInk", not "NoLink"
  bool noGetSelectedPos = false;             // the member is unknown
  int32_t movePosScanFailPercent = 0;        // MovePos(201) fails this often (0..100)
  bool marksOccupyPosition = false;          // hyperlink and marker-pen marks take one position
  bool findWraps = false;                    // find continues from the other end of the document
  bool stalePosSets = false;                 // position sets taken before an edit stop working
  int32_t scanErrorAfter = -1;               // GetText answers 101 once, after this many pieces
  uint32_t callDelayMicros = 0;              // every automation call sleeps this long
  int32_t setPosStrayPercent = 0;            // SetPos inside a paragraph lands in a neighbour this often
  bool strikeOutNamesThrow = false;          // StrikeOutTypeValue raises a dispatch exception but for "None"
  int32_t insertNbspPercent = 0;             // an inserted space becomes a no-break space glyph this often
  bool dropSpaceAfterLink = false;           // inserted text loses its spaces next to a hyperlink's marks
};

}  // namespace dochost
