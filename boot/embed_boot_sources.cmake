# Script mode: writes OUTPUT, a C++ source holding each file of SEGMENTS and DEFINITIONS as a
# byte array with its name, in the order given (see startup/boot_sources.h). Marks in the texts
# are replaced first: @BUILD_DATE@ by the date and time of this step (UTC) as a date! literal,
# @BUILD_TARGET@ by the target architecture's word (x86-64, ARM64 ...), @BUILD_GIT@ by the fields
# of system/build/git, @DOWNLOAD_URL@ by the DOWNLOAD_URL setting inside a braced string.
# The policies of the project's own version: "@NAME@" in a quoted text is a literal mark here.
cmake_minimum_required(VERSION 3.20)
string(TIMESTAMP build_date "%d-%b-%Y/%H:%M:%S" UTC)

# Text made safe inside a braced Zel string.
function(zel_braced_text variable text)
  string(REPLACE "^" "^^" text "${text}")
  string(REPLACE "{" "^{" text "${text}")
  string(REPLACE "}" "^}" text "${text}")
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

# One git query in the source tree; the output, or an empty text when it fails.
function(git_query variable)
  execute_process(COMMAND "${GIT}" ${ARGN} WORKING_DIRECTORY "${SOURCE_DIR}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(out "")
  endif()
  set(${variable} "${out}" PARENT_SCOPE)
endfunction()

# branch, tag (the last tag reachable, or none), ahead (commits since that tag, or since the
# start), date (of the commit, with its zone) and commit (binary!); all none when the source tree
# is not itself a git checkout, such as a tarball unpacked inside another repository.
set(build_git "branch: none tag: none ahead: none date: none commit: none")
set(checkout "")
if(GIT)
  git_query(checkout rev-parse --show-toplevel)
endif()
if(checkout)
  file(REAL_PATH "${checkout}" checkout)
  file(REAL_PATH "${SOURCE_DIR}" source_root)
endif()
if(checkout AND checkout STREQUAL source_root)
  set(ENV{LC_ALL} C)
  git_query(commit rev-parse HEAD)
  git_query(branch rev-parse --abbrev-ref HEAD)
  git_query(tag describe --tags --abbrev=0)
  if(tag)
    git_query(ahead rev-list --count "${tag}..HEAD")
    zel_braced_text(tag "${tag}")
    set(tag "{${tag}}")
  else()
    git_query(ahead rev-list --count HEAD)
    set(tag none)
  endif()
  git_query(date log -1 --format=%cd --date=format:%d-%b-%Y/%H:%M:%S%z)
  string(REGEX REPLACE "([+-][0-9][0-9])([0-9][0-9])$" "\\1:\\2" date "${date}")
  zel_braced_text(branch "${branch}")
  if(commit MATCHES "^[0-9a-f]+$" AND ahead MATCHES "^[0-9]+$" AND date)
    set(build_git
        "branch: {${branch}} tag: ${tag} ahead: ${ahead} date: ${date} commit: #{${commit}}")
  endif()
endif()
zel_braced_text(download_url "${DOWNLOAD_URL}")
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
    string(REPLACE "@BUILD_GIT@" "${build_git}" text "${text}")
    string(REPLACE "@DOWNLOAD_URL@" "${download_url}" text "${text}")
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
