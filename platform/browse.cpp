// Starts xdg-open on the target.
#include "platform/browse.h"

#include <unistd.h>

#include <string>
#include <vector>

#include "platform/os_names.h"
#include "platform/process_spawn.h"

namespace zel::platform {

bool browse(std::string_view target) {
  auto os_target = os_from_name(target);
  // An empty name, or one os_from_name cannot convert, gives false before any descriptor is
  // opened.
  if (!os_target || os_target->empty()) return false;
  if (os_target->front() == '-') os_target->insert(0, "./");
  const int null_device = open_null_device();
  if (null_device < 0) return false;
  ChildStreams streams;
  // All three standard streams of the child share the one null-device descriptor, which the parent
  // closes once the spawn has been tried, whether or not it started.
  for (int& fd : streams.fds) fd = null_device;
  const SpawnOutcome child = spawn_process({"xdg-open", *os_target}, streams);
  close(null_device);
  if (child.error != 0) return false;
  reap_later(child.pid);
  return true;
}

}  // namespace zel::platform
