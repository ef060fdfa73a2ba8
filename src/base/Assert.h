// Assert: the engine's debug check. In builds without NDEBUG a false expression writes the source
// file, the line and the expression to stderr and stops the program; with NDEBUG the expression is
// not evaluated.
#pragma once

// Writes "<file>:<line>: assertion failed: <expression>" to stderr and aborts.
[[noreturn]] void AssertFailed(const char* expression, const char* file, int line);

#if defined(NDEBUG)
#define ENGINE_ASSERT(expression) static_cast<void>(sizeof((expression) ? 1 : 0))
#else
#define ENGINE_ASSERT(expression)                                                                            \
    ((expression) ? static_cast<void>(0) : AssertFailed(#expression, __FILE_NAME__, __LINE__))
#endif
