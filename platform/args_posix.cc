/*
 * Copies the arguments into owned strings, leaving out the terminating null pointer.
 */
#include "platform/args.h"

namespace platform {

std::vector<std::string> argumentWords(int argc, char** argv) { return {argv, argv + argc}; }

}  // namespace platform
