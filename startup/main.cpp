// Program entry of the zel console: the whole entry sequence is runtime::start.
#include "startup/start.h"

int main(int argc, char** argv) { zel::runtime::start(argc, argv); }
