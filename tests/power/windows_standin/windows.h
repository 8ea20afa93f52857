// Our stand-in for the one Windows call of the power layer, so that its
// Windows file runs in the tests: the call records its value and the thread
// that made it.
#pragma once

using EXECUTION_STATE = unsigned long;

EXECUTION_STATE SetThreadExecutionState(EXECUTION_STATE state);
