#pragma once

#include <string>

/// `message` as a box or the standard error shows it: ending in a full stop.
std::string WithFullStop(std::string message);
