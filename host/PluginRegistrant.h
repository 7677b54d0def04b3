// The native plug-ins in the order the host registers them.
#pragma once

#include "core/HostCore.h"

#include <vector>

namespace host {
std::vector<PluginEntry> registeredPlugins();
}
