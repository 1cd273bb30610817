// The line editor's key profile (line_editor_keys.h). Home and End come in four forms
// (ESC[H, ESC O H, ESC[1~, ESC[7~ and F, 4, 8), depending on the terminal and its mode.
#include "platform/line_editor_keys.h"

namespace zel::platform {

namespace {

constexpr FinalKey kCursorFinals[] = {
    {'A', kKeyUp}, {'B', kKeyDown}, {'C', kKeyRight}, {'D', kKeyLeft},
    {'H', kKeyHome}, {'F', kKeyEnd},
};

constexpr TildeKey kTildes[] = {
    {1, kKeyHome}, {2, kKeyInsert}, {3, kKeyDelete}, {4, kKeyEnd},
    {5, kKeyPageUp}, {6, kKeyPageDown}, {7, kKeyHome}, {8, kKeyEnd},
};

}  // namespace

const KeyProfile kLineEditorKeys{kCursorFinals, kTildes, kCursorFinals};

}  // namespace zel::platform
