#ifndef TESTS_SUPPORT_WAITREADABLE_H
#define TESTS_SUPPORT_WAITREADABLE_H

/** Waits up to timeoutMs for input, or its end, on descriptor; whether it came.
 *  A signal does not end the wait early: a test process that has started Ruby
 *  keeps Ruby's SIGCHLD handler, which breaks a poll when a child ends. */
bool WaitReadable(int descriptor, int timeoutMs);

#endif
