/*
 * Expands VELLORA_PLUGIN_LIST into one PluginEntry per item; the macro's channel argument is
 * dropped.
 */
#include "PluginRegistrant.h"

#include "vellora/plugins.h"

namespace host {

std::vector<PluginEntry> registeredPlugins() {
#define VELLORA_PLUGIN_ENTRY(fn, name, channel) PluginEntry{name, &fn},
  return {VELLORA_PLUGIN_LIST(VELLORA_PLUGIN_ENTRY)};
#undef VELLORA_PLUGIN_ENTRY
}

}  // namespace host
