#pragma once
// The COM layer is one shared library for the host and every plug-in, as the platform's own COM
// runtime is: the string allocator and the per-thread error info must be one instance per process.

#define COM_API __attribute__((visibility("default")))
