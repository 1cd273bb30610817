// Console output while a text UI is shown inline: the runtime's printers tell the backend
// before and after every print, so that the display steps aside for the printed text and is
// drawn again below it. Outside text-UI mode both notices do nothing.
#pragma once

namespace zel::gui {

// The screen layer's part: erase the inline display when it is shown (and mark it not shown);
// mark the screen for a full redraw. Either may be null.
struct ScreenPrintHooks {
  void (*erase_inline)() = nullptr;
  void (*redraw_all)() = nullptr;
};
void set_screen_print_hooks(const ScreenPrintHooks& hooks);

// Before a print: the display is erased and every buffered output stream flushed, so the text
// lands where the display was.
void before_print();
// After a print: a full redraw is due, and the cursor query's reply moves the inline origin
// below the printed text.
void after_print();

// Registers the two notices with the runtime's printers.
void install_print_hooks();

}  // namespace zel::gui
