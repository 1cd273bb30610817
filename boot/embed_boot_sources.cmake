# Script mode: writes OUTPUT, a C++ source holding each file of SEGMENTS and DEFINITIONS as a
# byte array with its name, in the order given (see startup/boot_sources.h).
function(emit_files variable files)
  set(arrays "")
  set(entries "")
  set(n 0)
  foreach(path IN LISTS files)
    file(READ "${path}" hex HEX)
    string(LENGTH "${hex}" digits)
    math(EXPR size "${digits} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    get_filename_component(name "${path}" NAME)
    string(APPEND arrays "const unsigned char ${variable}_${n}[] = {${bytes}0x00};\n")
    string(APPEND entries "    {\"${name}\", ${variable}_${n}, ${size}},\n")
    math(EXPR n "${n} + 1")
  endforeach()
  set(${variable}_arrays "${arrays}" PARENT_SCOPE)
  set(${variable}_entries "${entries}" PARENT_SCOPE)
  set(${variable}_count ${n} PARENT_SCOPE)
endfunction()

emit_files(segment "${SEGMENTS}")
emit_files(definition "${DEFINITIONS}")
file(WRITE "${OUTPUT}.tmp" "// Generated from boot/ by boot/embed_boot_sources.cmake; do not edit.
#include \"startup/boot_sources.h\"

namespace zel::boot_sources {
namespace {
${segment_arrays}${definition_arrays}}  // namespace

const Source kSegments[] = {
${segment_entries}};
const int kSegmentCount = ${segment_count};

const Source kDefinitions[] = {
${definition_entries}};
const int kDefinitionCount = ${definition_count};

}  // namespace zel::boot_sources
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
