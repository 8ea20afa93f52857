#include "lib/startup.hpp"

int main(int argc, char** argv) { return native_main(argc, argv); }
