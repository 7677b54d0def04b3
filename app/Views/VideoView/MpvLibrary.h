// libmpv is opened when the first video player is made, not when the program starts: with the decoders it
// brings, it is most of the libraries the program would otherwise map and relocate before its first frame,
// for a screen many sessions never open.
//
// Included after <mpv/client.h> and <mpv/render.h> in the one file that calls libmpv, it turns each call of
// the library into a call through the address looked up in the opened library (once per call site).
// `mpv_create()` answers null when the library cannot be opened, and the player then says it cannot start;
// every other call is made only on a handle that `mpv_create` gave.
#pragma once

namespace MpvLibrary {
// Opens the library once; false (the reason written once to the log) when it cannot be.
bool open();
// The address of a function of the opened library, null when there is none.
void* symbol(const char* name);
template <class F>
F function(const char* name) {
  return reinterpret_cast<F>(symbol(name));
}
}  // namespace MpvLibrary

#define VELLORA_MPV_FUNCTION(name) \
  ([] {                             \
    static const auto f = ::MpvLibrary::function<decltype(&::name)>(#name); \
    return f;                       \
  }())

#define mpv_create() (::MpvLibrary::open() ? VELLORA_MPV_FUNCTION(mpv_create)() : nullptr)
#define mpv_abort_async_command VELLORA_MPV_FUNCTION(mpv_abort_async_command)
#define mpv_client_api_version VELLORA_MPV_FUNCTION(mpv_client_api_version)
#define mpv_client_name VELLORA_MPV_FUNCTION(mpv_client_name)
#define mpv_command VELLORA_MPV_FUNCTION(mpv_command)
#define mpv_command_async VELLORA_MPV_FUNCTION(mpv_command_async)
#define mpv_command_node VELLORA_MPV_FUNCTION(mpv_command_node)
#define mpv_command_node_async VELLORA_MPV_FUNCTION(mpv_command_node_async)
#define mpv_command_ret VELLORA_MPV_FUNCTION(mpv_command_ret)
#define mpv_command_string VELLORA_MPV_FUNCTION(mpv_command_string)
#define mpv_create_client VELLORA_MPV_FUNCTION(mpv_create_client)
#define mpv_create_weak_client VELLORA_MPV_FUNCTION(mpv_create_weak_client)
#define mpv_destroy VELLORA_MPV_FUNCTION(mpv_destroy)
#define mpv_error_string VELLORA_MPV_FUNCTION(mpv_error_string)
#define mpv_event_name VELLORA_MPV_FUNCTION(mpv_event_name)
#define mpv_event_to_node VELLORA_MPV_FUNCTION(mpv_event_to_node)
#define mpv_free VELLORA_MPV_FUNCTION(mpv_free)
#define mpv_free_node_contents VELLORA_MPV_FUNCTION(mpv_free_node_contents)
#define mpv_get_property VELLORA_MPV_FUNCTION(mpv_get_property)
#define mpv_get_property_async VELLORA_MPV_FUNCTION(mpv_get_property_async)
#define mpv_get_property_osd_string VELLORA_MPV_FUNCTION(mpv_get_property_osd_string)
#define mpv_get_property_string VELLORA_MPV_FUNCTION(mpv_get_property_string)
#define mpv_get_wakeup_pipe VELLORA_MPV_FUNCTION(mpv_get_wakeup_pipe)
#define mpv_hook_add VELLORA_MPV_FUNCTION(mpv_hook_add)
#define mpv_hook_continue VELLORA_MPV_FUNCTION(mpv_hook_continue)
#define mpv_initialize VELLORA_MPV_FUNCTION(mpv_initialize)
#define mpv_load_config_file VELLORA_MPV_FUNCTION(mpv_load_config_file)
#define mpv_observe_property VELLORA_MPV_FUNCTION(mpv_observe_property)
#define mpv_render_context_create VELLORA_MPV_FUNCTION(mpv_render_context_create)
#define mpv_render_context_free VELLORA_MPV_FUNCTION(mpv_render_context_free)
#define mpv_render_context_get_info VELLORA_MPV_FUNCTION(mpv_render_context_get_info)
#define mpv_render_context_render VELLORA_MPV_FUNCTION(mpv_render_context_render)
#define mpv_render_context_report_swap VELLORA_MPV_FUNCTION(mpv_render_context_report_swap)
#define mpv_render_context_set_parameter VELLORA_MPV_FUNCTION(mpv_render_context_set_parameter)
#define mpv_render_context_set_update_callback VELLORA_MPV_FUNCTION(mpv_render_context_set_update_callback)
#define mpv_render_context_update VELLORA_MPV_FUNCTION(mpv_render_context_update)
#define mpv_request_event VELLORA_MPV_FUNCTION(mpv_request_event)
#define mpv_request_log_messages VELLORA_MPV_FUNCTION(mpv_request_log_messages)
#define mpv_set_option VELLORA_MPV_FUNCTION(mpv_set_option)
#define mpv_set_option_string VELLORA_MPV_FUNCTION(mpv_set_option_string)
#define mpv_set_property VELLORA_MPV_FUNCTION(mpv_set_property)
#define mpv_set_property_async VELLORA_MPV_FUNCTION(mpv_set_property_async)
#define mpv_set_property_string VELLORA_MPV_FUNCTION(mpv_set_property_string)
#define mpv_set_wakeup_callback VELLORA_MPV_FUNCTION(mpv_set_wakeup_callback)
#define mpv_terminate_destroy VELLORA_MPV_FUNCTION(mpv_terminate_destroy)
#define mpv_unobserve_property VELLORA_MPV_FUNCTION(mpv_unobserve_property)
#define mpv_wait_async_requests VELLORA_MPV_FUNCTION(mpv_wait_async_requests)
#define mpv_wait_event VELLORA_MPV_FUNCTION(mpv_wait_event)
#define mpv_wakeup VELLORA_MPV_FUNCTION(mpv_wakeup)
