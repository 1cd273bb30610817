// The text UI's key profile (text_ui_keys.h).
#include "platform/text_ui_keys.h"

namespace zel::platform {

namespace {

// CSI sequences with no parameter, keyed by their final byte. Z (Shift-Tab) maps to code 10, which
// the event layer turns into Tab with shift.
constexpr FinalKey kCsiFinals[] = {
    {'A', kTuiUp},   {'B', kTuiDown}, {'C', kTuiRight},  {'D', kTuiLeft},
    {'F', kTuiEnd},  {'H', kTuiHome}, {'Z', kTuiBackTab},
};

// Numbers before "~" in ESC[n~. kTuiF1 - k is F(k+1): 15 gives kTuiF1 - 4 = -35, F5. The numbers
// 16 and 22 are skipped, so 17 to 21 are F6 to F10 and 23 and 24 are F11 and F12. Number 2 is
// absent, so it maps to nothing.
constexpr TildeKey kTildes[] = {
    {1, kTuiHome},       {3, kTuiDelete},       {4, kTuiEnd},          {5, kTuiPageUp},
    {6, kTuiPageDown},   {7, kTuiHome},         {8, kTuiEnd},          {15, kTuiF1 - 4},
    {17, kTuiF1 - 5},    {18, kTuiF1 - 6},      {19, kTuiF1 - 7},      {20, kTuiF1 - 8},
    {21, kTuiF1 - 9},    {23, kTuiF1 - 10},     {24, kTuiF1 - 11},
};

// In the SS3 form, P to S are F1 to F4. The arrows, Home and End are also accepted in this form,
// beside their CSI forms.
constexpr FinalKey kSs3Finals[] = {
    {'P', kTuiF1},     {'Q', kTuiF1 - 1}, {'R', kTuiF1 - 2},  {'S', kTuiF1 - 3},
    {'A', kTuiUp},     {'B', kTuiDown},   {'C', kTuiRight},   {'D', kTuiLeft},
    {'H', kTuiHome},   {'F', kTuiEnd},
};

}  // namespace

const KeyProfile kTextUiKeys{
    .csi_finals = kCsiFinals,
    .csi_tildes = kTildes,
    .ss3_finals = kSs3Finals,
    .plain_keys_only = true,
    .escape_pairs_swallowed = true,
    .control_strings = true,
    .drop_malformed_utf8 = true,
    .sgr_mouse = true,
};

}  // namespace zel::platform
