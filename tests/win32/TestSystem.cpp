#include "TestSupport.h"

#include <stdlib.h>

#include <filesystem>
#include <random>
#include <stdexcept>

// The test helpers that ask the system itself, on Windows.

std::string TempRoot()
{
    return std::filesystem::temp_directory_path().string();
}

std::string MakeTempFolder(const std::string& prefix)
{
    constexpr int Attempts = 100;
    static std::mt19937 generator{std::random_device{}()};
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const std::string path = prefix + std::to_string(generator() % 1000000);
        std::error_code error;
        if (std::filesystem::create_directory(path, error))
            return path;
    }
    throw std::runtime_error("no temporary folder could be made");
}

void SetEnv(const std::string& name, const std::string& value)
{
    ::_putenv_s(name.c_str(), value.c_str());
}

void UnsetEnv(const std::string& name)
{
    // An empty value removes the variable.
    ::_putenv_s(name.c_str(), "");
}
