// The document cache's export step on a real document: the whole document as
// HWPML2X through the host's automation object.
#pragma once

#include "hwp/hwp_object.h"
#include "markup/doc_cache.h"

// An exporter that asks `hwp` (which must outlive it) for GetTextFile("HWPML2X", "");
// false when the host answered with no text.
HwpmlDocumentExporter HostDocumentExporter(CHwpObject& hwp);
