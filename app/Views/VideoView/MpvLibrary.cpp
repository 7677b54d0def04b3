#include "MpvLibrary.h"

#include <dlfcn.h>

#include <iostream>
#include <mutex>

namespace MpvLibrary {
namespace {

// The library's name with its interface version: the player is written against this one.
constexpr const char* kName = "libmpv.so.2";

void* handle() {
  static void* const opened = [] {
    void* h = dlopen(kName, RTLD_NOW | RTLD_LOCAL);
    if (!h) std::cerr << "The video player's library could not be opened: " << dlerror() << std::endl;
    return h;
  }();
  return opened;
}

}  // namespace

bool open() { return handle() != nullptr; }

void* symbol(const char* name) {
  void* h = handle();
  return h ? dlsym(h, name) : nullptr;
}

}  // namespace MpvLibrary
