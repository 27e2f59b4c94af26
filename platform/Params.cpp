/*
 * Keeps the arguments in one function-local list that both forms of SetParams replace whole.
 * argv[0] is left out, so ParamStr(1) is element 0 and ParamStr(0) gives an empty text.
 */
#include "Params.h"

#include <utility>

namespace {

std::vector<std::string>& Params()
{
    static std::vector<std::string> params;
    return params;
}

} // namespace

void SetParams(int argc, char** argv)
{
    std::vector<std::string> params;
    for (int i = 1; i < argc; ++i)
        params.emplace_back(argv[i]);
    SetParams(std::move(params));
}

std::vector<std::string> SetParams(std::vector<std::string> params)
{
    return std::exchange(Params(), std::move(params));
}

int ParamCount()
{
    return static_cast<int>(Params().size());
}

std::string ParamStr(int index)
{
    if (index < 1 || index > ParamCount())
        return {};
    return Params()[static_cast<size_t>(index - 1)];
}
