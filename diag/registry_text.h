// Long texts in the registry: stored as "<base>.Len", "<base>.ChunkCount" and
// pieces "<base>.000", "<base>.001", ... of 30000 units each, so no single value
// grows past what registry editors show comfortably. Shared by the apply trace and
// the run trace.
#pragma once

#include <string>
#include <string_view>

inline constexpr size_t kTraceChunkUnits = 30000;

// Writes the pieces under `key` (relative to HKCU); registry failures are ignored.
void WriteChunkedText(std::u16string_view key, std::u16string_view base, std::u16string_view text);
// The text as a reader joins the pieces; empty when absent.
std::u16string ReadChunkedText(std::u16string_view key, std::u16string_view base);
// "<key>\<subkey>", or `key` alone for an empty subkey.
std::u16string JoinKey(std::u16string_view key, std::u16string_view subkey);
