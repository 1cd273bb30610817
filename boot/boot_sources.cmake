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
set(ZEL_BOOT_GENERATED "${CMAKE_CURRENT_BINARY_DIR}/generated/boot_sources_data.cpp")
add_custom_command(
  OUTPUT "${ZEL_BOOT_GENERATED}"
  COMMAND "${CMAKE_COMMAND}" "-DOUTPUT=${ZEL_BOOT_GENERATED}"
          "-DSEGMENTS=${ZEL_BOOT_SEGMENTS}" "-DDEFINITIONS=${ZEL_BOOT_DEFINITIONS}"
          "-DTARGET=${CMAKE_SYSTEM_PROCESSOR}"
          -P "${CMAKE_CURRENT_SOURCE_DIR}/boot/embed_boot_sources.cmake"
  DEPENDS ${ZEL_BOOT_SEGMENTS} ${ZEL_BOOT_DEFINITIONS}
          "${CMAKE_CURRENT_SOURCE_DIR}/boot/embed_boot_sources.cmake"
  COMMENT "Embedding the boot sources"
  VERBATIM)
target_sources(zelcore PRIVATE "${ZEL_BOOT_GENERATED}")
