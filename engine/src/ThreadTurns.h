// How long the window's thread may keep a processor core once other threads wait for it, and how soon it
// gets one back when it wakes.
//
// On a two-core machine that draws in software, the window's thread shares the cores with its render
// thread, the rasterizer's threads, the answer decoder and other programs. The kernel lets a running thread
// finish its turn (about 3 ms) before a thread that just woke gets the core, even where that one only has a
// few microseconds of work: an input event, the answer of a load, a frame to hand over. It often does not
// move the woken thread to the other core either, when that core only goes idle a moment later. A thread
// that asks for short turns goes ahead when it wakes (Linux 6.12 and later: the slice a thread requests);
// its share of the processor stays what it was. Threads it starts later take the default turn.
#pragma once

#include <chrono>

namespace threadturns {

// The turn the window's thread asks for: the shortest the kernel takes.
inline constexpr std::chrono::microseconds kWindowThread{100};

// Asks for turns of `turn` for the calling thread, keeping its scheduling class and nice value; threads it
// starts later take the default. False where the system has no such request or refused it (a thread of
// another scheduling class is left as it is).
bool askForCallingThread(std::chrono::microseconds turn);

// The turn the system gives the calling thread (asked for or the default), or zero where it does not say.
std::chrono::microseconds ofCallingThread();

}  // namespace threadturns
