# Embeds the boot environment's Zel sources in the runtime: every segment file, *.zel in
# boot/segments/, console/ and view/ (evaluated at start-up in the order of their file names
# alone, wherever they lie: the two-digit prefix is the segment order) and the three
# definition files of boot/definitions (pseudo-types, natives, actions: bound before the segments
# run) become byte arrays of one generated source, rebuilt whenever a file changes or is added.
file(GLOB_RECURSE ZEL_BOOT_SEGMENT_FILES CONFIGURE_DEPENDS
  "${CMAKE_CURRENT_SOURCE_DIR}/boot/segments/*.zel"
  "${CMAKE_CURRENT_SOURCE_DIR}/console/*.zel"
  "${CMAKE_CURRENT_SOURCE_DIR}/view/*.zel")
set(ZEL_BOOT_SEGMENT_KEYS "")
foreach(path IN LISTS ZEL_BOOT_SEGMENT_FILES)
  get_filename_component(name "${path}" NAME)
  list(APPEND ZEL_BOOT_SEGMENT_KEYS "${name}|${path}")
endforeach()
list(SORT ZEL_BOOT_SEGMENT_KEYS)
set(ZEL_BOOT_SEGMENTS "")
foreach(key IN LISTS ZEL_BOOT_SEGMENT_KEYS)
  string(REGEX REPLACE "^[^|]*\\|" "" path "${key}")
  list(APPEND ZEL_BOOT_SEGMENTS "${path}")
endforeach()
set(ZEL_BOOT_DEFINITIONS
  "${CMAKE_CURRENT_SOURCE_DIR}/boot/definitions/typesets.zel"
  "${CMAKE_CURRENT_SOURCE_DIR}/boot/definitions/natives.zel"
  "${CMAKE_CURRENT_SOURCE_DIR}/boot/definitions/actions.zel")
# The revision of the checkout fills system/build/git; a build without git or outside a checkout
# of this source tree (a tarball) leaves it empty. The step runs again after each commit.
set(ZEL_DOWNLOAD_URL "" CACHE STRING
    "Address of the download page that a build from source names in its about/debug notice")
find_package(Git QUIET)
set(ZEL_GIT_LOG "")
if(GIT_FOUND)
  execute_process(COMMAND "${GIT_EXECUTABLE}" rev-parse --absolute-git-dir
                  WORKING_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}"
                  RESULT_VARIABLE git_status OUTPUT_VARIABLE git_dir
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(git_status EQUAL 0 AND EXISTS "${git_dir}/logs/HEAD")
    set(ZEL_GIT_LOG "${git_dir}/logs/HEAD")
  endif()
endif()
set(ZEL_BOOT_GENERATED "${CMAKE_CURRENT_BINARY_DIR}/generated/boot_sources_data.cpp")
add_custom_command(
  OUTPUT "${ZEL_BOOT_GENERATED}"
  COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${ZEL_BOOT_GENERATED}"
          "-DSEGMENTS=${ZEL_BOOT_SEGMENTS}" "-DDEFINITIONS=${ZEL_BOOT_DEFINITIONS}"
          "-DTARGET=${CMAKE_SYSTEM_PROCESSOR}" "-DSOURCE_DIR=${CMAKE_CURRENT_SOURCE_DIR}"
          "-DGIT=${GIT_EXECUTABLE}" "-DDOWNLOAD_URL=${ZEL_DOWNLOAD_URL}"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/boot/embed_boot_sources.cmake"
  DEPENDS ${ZEL_BOOT_SEGMENTS} ${ZEL_BOOT_DEFINITIONS}
          "${CMAKE_CURRENT_SOURCE_DIR}/boot/embed_boot_sources.cmake" ${ZEL_GIT_LOG}
  COMMENT "Embedding the boot sources"
  VERBATIM)
target_sources(zel_startup PRIVATE "${ZEL_BOOT_GENERATED}")
