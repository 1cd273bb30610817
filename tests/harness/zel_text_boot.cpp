// Test-only: the zel console booting from the boot sources' text instead of the boot payload,
// so that tests can compare the two boots. Not part of the product.
#include "startup/start.h"

int main(int argc, char** argv) { zel::runtime::start(argc, argv); }
