// Where the tool writes its results: "-" is standard output; a symbolic link is
// followed so its target is replaced; a device or pipe is written through; a
// regular file is replaced atomically (temporary file and rename) keeping its mode.
#pragma once

#include <string>

inline constexpr char kStandardOutput[] = "-";

// Checks, before any work starts, that `path` can be written; false with an error
// that names `path` and the system's reason.
bool CheckOutputTarget(const std::string& path, std::string& error);
// Writes `bytes` to `path`; false with an error naming `path` and the reason. A
// failure leaves a previous regular file as it was.
bool WriteOutputFile(const std::string& path, const std::string& bytes, std::string& error);
