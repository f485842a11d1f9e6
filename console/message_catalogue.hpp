#pragma once

// The Japanese catalogue, generated at build time from packaging/po/ja.po by
// tools/make_message_catalogue: each English message with its translation.

#include <span>

namespace kuimaru::console {

struct CatalogueEntry {
  const char* english;
  const char* translation;
};

// Sorted by the English texts' bytes, each once.
extern const std::span<const CatalogueEntry> japanese_catalogue;

}  // namespace kuimaru::console
