// HWPML2X files on disk for the document commands: loading into a document host,
// choosing where the result goes, and writing it without ever leaving a partial file.
#pragma once

#include <string>

#include "dochost/document_host.h"

// Loads `path` into `host` and names the document after it; false with `error`.
bool LoadDocumentFile(dochost::DocumentHost& host, const std::string& path, std::string& error);
// `explicitOutput` when given; else the input with `suffix` before its extension
// ("report.hml" + ".translated" -> "report.translated.hml").
std::string OutputPathFor(const std::string& input, const std::string& explicitOutput, const std::string& suffix);
// Writes the host's document to `path` as WriteOutputFile does ("-": standard output).
bool SaveDocumentFile(const dochost::DocumentHost& host, const std::string& path, std::string& error);
