#pragma once

#include <QString> // for QString

// The German message for the failure being handled; to be called inside a catch block. Every program calls it
// at its run boundary, so that no failure reaches std::terminate: the run's own error gives its message,
// exhausted memory the out-of-memory message, a thread or a resource the system refuses (std::system_error)
// says so, and any other exception becomes an unexpected error with its text.
QString failureMessage() noexcept;
