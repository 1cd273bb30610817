// Registration of the datatypes built so far, in the fixed start-up order (parents before
// children), followed by the actions table. Start-up calls it once after the memory manager.
#pragma once

namespace zel::datatypes {

void register_core_types();

}  // namespace zel::datatypes
