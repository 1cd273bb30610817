// What tests observe and swap of the lexer below the language. Nothing in the product calls these:
// they are the test interface of the module (see README, Conventions).
#pragma once
#include "services/lexer_state.h"
#include "services/lexer_token.h"

namespace zel::lexer::probe {

// The innermost active run, or null.
LexerState* active_run();
// Replaces the level builder (see level_builder).
void set_level_builder(LevelBuilder builder);

}  // namespace zel::lexer::probe
