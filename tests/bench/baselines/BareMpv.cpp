// The video player's baseline: libmpv alone (no Qt, no window) opening one stream with the client's player
// options and drawing its first picture with the software renderer into a buffer of the given size, as
// often as asked, a new core each time (as the client makes one per opening). For each it writes
// "vellora-mark bare-start <ns>" just before the core is made and "vellora-mark bare-first-frame <ns>" once
// the first picture of the stream has been drawn (exit 1 when one did not come in 30 s); after each, with
// the core destroyed and the freed heap given back (as the client does when a screen is left),
// "vellora-mark bare-rss-kb <resident kB>".
//
//     bench_bare_mpv <stream address> [times [width height]]
#include <mpv/client.h>
#include <mpv/render.h>

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <vector>

#include <malloc.h>
#include <unistd.h>

namespace {

void mark(const char* name) {
  const auto ns =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
  std::fprintf(stderr, "vellora-mark %s %lld\n", name, static_cast<long long>(ns));
  std::fflush(stderr);
}

std::mutex mutex;
std::condition_variable woken;
bool pending = false;

void wake(void*) {
  std::lock_guard lock(mutex);
  pending = true;
  woken.notify_one();
}


// One opening: a new core, the stream, its first picture, the core destroyed. False when no picture came.
bool openOnce(const char* address, int width, int height) {
  mark("bare-start");
  mpv_handle* mpv = mpv_create();
  if (!mpv) return false;
  const char* options[][2] = {
      {"config", "no"}, {"load-scripts", "no"}, {"ytdl", "no"}, {"terminal", "no"},
      {"input-default-bindings", "no"}, {"input-vo-keyboard", "no"}, {"osc", "no"}, {"idle", "yes"},
      {"keep-open", "yes"}, {"vo", "libmpv"}, {"hwdec", "no"}, {"network-timeout", "20"},
      {"sub-auto", "no"}, {"audio-file-auto", "no"}, {"msg-level", "all=error"}, {"ao", "null"},
  };
  for (const auto& option : options) mpv_set_option_string(mpv, option[0], option[1]);
  mpv_render_context* render = nullptr;
  mpv_render_param create[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
                               {MPV_RENDER_PARAM_INVALID, nullptr}};
  if (mpv_initialize(mpv) < 0 || mpv_render_context_create(&render, mpv, create) < 0) {
    mpv_terminate_destroy(mpv);
    return false;
  }
  mpv_render_context_set_update_callback(render, wake, nullptr);
  mpv_set_wakeup_callback(mpv, wake, nullptr);

  const char* load[] = {"loadfile", address, "replace", nullptr};
  mpv_command_async(mpv, 0, load);

  int size[2] = {width, height};
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::size_t stride = static_cast<std::size_t>(width) * 4;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool drawn = false;
  while (!drawn && std::chrono::steady_clock::now() < deadline) {
    {
      std::unique_lock lock(mutex);
      woken.wait_until(lock, deadline, [] { return pending; });
      pending = false;
    }
    while (mpv_wait_event(mpv, 0)->event_id != MPV_EVENT_NONE) {
    }
    if (!(mpv_render_context_update(render) & MPV_RENDER_UPDATE_FRAME)) continue;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, size},
                                 {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("bgr0")},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, pixels.data()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_render(render, params) >= 0) {
      mark("bare-first-frame");
      drawn = true;
    }
  }
  mpv_render_context_set_update_callback(render, nullptr, nullptr);
  mpv_render_context_free(render);
  mpv_set_wakeup_callback(mpv, nullptr, nullptr);
  mpv_terminate_destroy(mpv);
  return drawn;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: %s <stream address> [times [width height]]\n", argv[0]);
    return 2;
  }
  const int times = argc >= 3 ? std::atoi(argv[2]) : 1;
  const int width = argc == 5 ? std::atoi(argv[3]) : 1280, height = argc == 5 ? std::atoi(argv[4]) : 664;
  std::setlocale(LC_NUMERIC, "C");
  for (int i = 0; i < times; ++i) {
    if (!openOnce(argv[1], width, height)) return 1;
    malloc_trim(0);
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    std::fprintf(stderr, "vellora-mark bare-rss-kb %ld\n", resident * (sysconf(_SC_PAGESIZE) / 1024));
    std::fflush(stderr);
  }
  return 0;
}
