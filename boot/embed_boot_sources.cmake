# Script mode: writes OUTPUT, a C++ source holding each file of SEGMENTS and DEFINITIONS as a
# byte array with its name, in the order given (see startup/boot_sources.h). Two marks in the
# texts are replaced first: @BUILD_DATE@ by the date and time of this step (UTC) as a date!
# literal, @BUILD_TARGET@ by the target architecture's word (x86-64, ARM64 ...).
string(TIMESTAMP build_date "%d-%b-%Y/%H:%M:%S" UTC)
set(build_target "${TARGET}")
if(build_target MATCHES "^(x86_64|amd64|AMD64)$")
  set(build_target "x86-64")
elseif(build_target MATCHES "^(aarch64|arm64)$")
  set(build_target "ARM64")
elseif(build_target MATCHES "^(i.86|x86)$")
  set(build_target "x86-32")
endif()
function(emit_files variable files)
  set(arrays "")
  set(entries "")
  set(n 0)
  foreach(path IN LISTS files)
    file(READ "${path}" text)
    string(REPLACE "@BUILD_DATE@" "${build_date}" text "${text}")
    string(REPLACE "@BUILD_TARGET@" "${build_target}" text "${text}")
    file(WRITE "${OUTPUT}.part" "${text}")
    file(READ "${OUTPUT}.part" hex HEX)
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
