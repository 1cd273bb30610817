// The runtime's initialisation: every service brought up once, in the order the services
// depend on each other. Nothing before the memory manager allocates a series; symbols are made
// only once the symbol table and the global context exist, the datatype names first; the
// natives table, the actions table, the datatypes, the lexer and the stacks exist before any
// boot source is loaded. The collector's state is set up before the services that register
// their roots with it, and left inactive: no collection runs until start-up switches it on,
// after the boot definitions and the global words exist.
#pragma once

namespace zel::runtime {

// Once per process (tests: once per fresh runtime), after runtime::init_process.
void init();

// The first two stages of `init`, which tests that need only part of a runtime call in turn:
// the memory stage (arena, memory manager, externals, references, cycle stack, the collector's
// state, switched off), then the value stage (core datatypes, symbol table, global context, case
// tables, datatype and well-known words, stacks).
void init_memory();
void init_values();

// Ends the runtime so that another can be initialised in the same process (tests: the booted
// fixture's teardown, before the next fixture's runtime): the collector is switched off and the
// error catalog, the error prototype, the owners table, the recorded native shapes and the
// kept well-known words are forgotten, since the fixtures that build part of a runtime take their
// absence as the start. The frames stay allocated.
void end();

// Ends the runtime and gives back what it holds: every frame of the memory manager, then every
// block of the tracked heap. Nothing of the runtime may be used after it. The process's own end
// does not call it: it frees the tracked heap only and leaves the frames to the operating
// system.
void cleanup();

}  // namespace zel::runtime
