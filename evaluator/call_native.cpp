// call: runs a command as a child process through the process-launch engine, with its standard
// streams fed from and captured into language values. Captured output goes into a binary! at its
// position (what followed moves up) or at the tail of a string! (UTF-8, CR LF read as LF, bytes
// that are not UTF-8 kept through the reversible escapes of platform/os_names.h); a file! target
// is appended to. The result is the exit status when the call waits, else the process id; 0 for
// an empty command, -1 when nothing could be started.
#include <array>
#include <string>

#include "datatypes/binary.h"
#include "datatypes/file.h"
#include "datatypes/integer.h"
#include "datatypes/string.h"
#include "datatypes/string_utf8.h"
#include "evaluator/host_native_support.h"
#include "evaluator/host_natives.h"
#include "platform/os_names.h"
#include "services/process_launch.h"

namespace zel::natives {

namespace {

using namespace host_natives;

// Refinement positions, in spec order.
enum Refinement : i32 { kWait, kShow, kConsole, kShell, kInput, kOutput, kError };

constexpr std::array<u32, 3> kStreamTypes = {TYPE_STRING, TYPE_FILE, TYPE_BINARY};

// The OS form of a file! (its local path text), or the text of a string!.
std::string text_of(Cell* value) {
  if (type_of(value) != TYPE_FILE) return string_utf8::of(value);
  Cell* local = string::make_at_unit(stack::alloc_slot(), 0, 1);
  file::to_local(value, local, false);
  std::string text = string_utf8::of(local);
  stack::pop(1);
  return text;
}

call::Redirect redirect_of(Cell* value, bool input) {
  call::Redirect r;
  if (value == nullptr) return r;
  if (type_of(value) == TYPE_FILE) {
    r.kind = call::Redirect::Kind::file;
    r.path = text_of(value);
    return r;
  }
  r.kind = call::Redirect::Kind::data;
  if (input) {
    const Bytes bytes = bytes_of(value);
    r.data.assign(bytes.begin(), bytes.end());
  }
  return r;
}

// The captured bytes as language text: CR LF becomes LF.
std::string captured_text(const std::vector<std::uint8_t>& bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    text.push_back(static_cast<char>(bytes[i]));
  }
  return platform::name_from_os(text);
}

void store(Cell* target, const std::vector<std::uint8_t>& bytes) {
  if (target == nullptr || type_of(target) == TYPE_FILE || bytes.empty()) return;
  if (type_of(target) == TYPE_BINARY) {
    binary::insert_bytes(target, 0, bytes.data(), static_cast<i32>(bytes.size()));
    return;
  }
  const std::string text = captured_text(bytes);
  Cell* source = string::load(reinterpret_cast<const u8*>(text.data()),
                              static_cast<i32>(text.size()), nullptr, 0);
  string::concatenate(target, source, -1, 0, true, 0);
  stack::pop(1);
}

}  // namespace

void call_star(bool, const i32* refinements) {
  require(stack::argument(0), std::array<u32, 2>{TYPE_STRING, TYPE_FILE}, "cmd");
  for (const Refinement r : {kInput, kOutput, kError}) {
    if (const Cell* v = refinement_arg(refinements, r)) {
      require(v, kStreamTypes, r == kInput ? "in" : (r == kOutput ? "out" : "err"));
    }
  }
  call::Request request;
  request.command = text_of(stack::argument(0));
  request.wait = used(refinements, kWait);
  request.show = used(refinements, kShow);
  request.console = used(refinements, kConsole);
  request.shell = used(refinements, kShell);
  request.input = redirect_of(refinement_arg(refinements, kInput), true);
  request.output = redirect_of(refinement_arg(refinements, kOutput), false);
  request.error = redirect_of(refinement_arg(refinements, kError), false);
  const call::Outcome outcome = call::run_process(request);
  store(refinement_arg(refinements, kOutput), outcome.output);
  store(refinement_arg(refinements, kError), outcome.error);
  integer::make_at(stack::argument(0), outcome.result);
}

}  // namespace zel::natives
