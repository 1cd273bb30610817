// Test harness for the lexer: recording loaders and a recording level builder stand in for the
// datatypes, so that a load-mode run renders what it recognised as text, e.g.
// "word!:a block![integer!:1 set-word!:b]". Each cell a loader makes carries in data1 the index
// of its rendering.
#pragma once
#include <string>
#include <vector>

#include "services/lexer.h"

namespace zel::lexer::test {

class RecordingLoaders {
 public:
  RecordingLoaders();
  ~RecordingLoaders();
  RecordingLoaders(const RecordingLoaders&) = delete;
  RecordingLoaders& operator=(const RecordingLoaders&) = delete;

  // Loads `text` and renders the top-level values, space-separated.
  std::string load(const std::string& text);
  // Renders the value a cell holds.
  static std::string render(const Cell& cell);
};

// Loads `text` expecting a syntax error and renders it as "id datatype|expected near line".
std::string load_error(const std::string& text);

// Runs in scan mode (one value) and answers the type.
i32 scan_type(const std::string& text, bool prescan = false, u32* consumed = nullptr);

}  // namespace zel::lexer::test
