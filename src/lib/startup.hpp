// The process entry and the assembly of the application.
#pragma once

// Runs the client; answers the process exit status (101 after a failure at
// start-up).
int native_main(int argc, char** argv);
