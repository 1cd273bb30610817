// Program entry of the zel console: the boot environment comes from the payload the build wrote,
// then the whole entry sequence is runtime::start.
#include "startup/boot_payload.h"
#include "startup/start.h"

int main(int argc, char** argv) {
  zel::boot_payload::use(&zel::boot_payload::kBuilt);
  zel::runtime::start(argc, argv);
}
