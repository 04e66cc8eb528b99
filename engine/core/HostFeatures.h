#pragma once
// What the system under the engine offers beyond standard C++. The browser
// (emscripten) has no processes to start, no network interfaces to list and
// no stack walker; code that needs one of them asks here and does without.

#if defined(__EMSCRIPTEN__)
#define TANGLET_HOST_PROCESSES 0
#define TANGLET_HOST_INTERFACES 0
#define TANGLET_HOST_BACKTRACE 0
#else
#define TANGLET_HOST_PROCESSES 1
#define TANGLET_HOST_INTERFACES 1
#define TANGLET_HOST_BACKTRACE 1
#endif
