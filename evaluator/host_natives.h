// The entries of the natives that reach the host: local file paths, waiting, checksums, the
// environment, the clock, child processes, opening a URL or file, compression and the garbage
// collector. Each follows the native calling convention of natives.h.
#pragma once
#include "runtime/cell.h"

namespace zel::natives {

void to_local_file_star(bool check, const i32* refinements);
void wait_star(bool check, const i32* refinements);
void checksum_star(bool check, const i32* refinements);
void set_env_star(bool check, const i32* refinements);
void get_env_star(bool check, const i32* refinements);
void list_env_star(bool check, const i32* refinements);
void now_star(bool check, const i32* refinements);
void call_star(bool check, const i32* refinements);
void browse_star(bool check, const i32* refinements);
void compress_star(bool check, const i32* refinements);
void decompress_star(bool check, const i32* refinements);
void recycle_star(bool check, const i32* refinements);

// What `wait` runs after it slept: the text UI's pending events (null: nothing). A layer above
// the evaluator installs it.
void set_wait_hook(void (*hook)());

}  // namespace zel::natives
