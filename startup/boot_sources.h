// The boot environment's Zel sources embedded in the executable at build time (generated from
// boot/ by boot/boot_sources.cmake): the segments, evaluated once each at start-up in this order,
// and the definitions of the natives and actions, bound before the first segment runs.
// Each text is UTF-8 with a NUL after its last byte (not counted in `size`).
#pragma once

namespace zel::boot_sources {

struct Source {
  const char* name;  // the file name, for reports
  const unsigned char* text;
  unsigned size;
};

extern const Source kSegments[];
extern const int kSegmentCount;
extern const Source kDefinitions[];
extern const int kDefinitionCount;

}  // namespace zel::boot_sources
