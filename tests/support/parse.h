// The command line parsed as main parses it, for the option tests.
#pragma once
#include "show/options.h"

#include <string>
#include <vector>

struct Parsed {
    OptionsResult result;
    ShowOptions options;
    std::string message;
};

// "zyn ARGS...": the command line first (the argument table and the
// benchmark flag, read once), then the options. The benchmark flag is given
// back as it was, so a parse with -bmark leaves no mode behind.
Parsed parse(std::vector<std::string> args);
